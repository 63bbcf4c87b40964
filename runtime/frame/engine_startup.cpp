// Engine start-up in its fixed order, and the one EngineState. Steps that create subsystems of
// their own (input, sound, network, the 3D engine, the media resolvers, the font and its
// "Loading..." screen) join at their places in the order below as those subsystems arrive.
// Needs: platform window, folders, environment and error log; the renderer; presentation.
#include "frame/engine_startup.h"

#include <cstdint>

#include "core/random_numbers.h"
#include "frame/engine_state.h"
#include "frame/frame_presentation.h"
#include "gfx2d/opengl_varizevu.h"
#include "net/net_commands.h"
#include "platform/environment.h"
#include "platform/error_log.h"
#include "platform/folders.h"
#include "platform/window.h"

namespace kestrum {

EngineState engine;

namespace {

std::string startupFailure;

constexpr const char* kWindowClassText = "Kestrum";

void stampClocks() {
  double now = currentTimeMs();
  engine.frameTimeNow = now;
  engine.frameTimePrev = now;
  engine.startTime = now;
}

// Steps 1 to 4: the window, centred on the desktop, with the client area of the screen size.
bool createMainWindow(const char* title) {
  platform::DisplayMode desktop = platform::desktopMode();
  int x = (desktop.width - engine.screenWidth) / 2;
  int y = (desktop.height - engine.screenHeight) / 2;
  platform::Window* window =
      platform::createWindow(kWindowClassText, x, y, engine.screenWidth, engine.screenHeight);
  if (window == nullptr) return false;
  engine.windowHandle = window;
  platform::setRuntimeIcon(window);
  platform::showWindow(window);
  platform::setWindowText(window, title != nullptr ? title : "");
  engine.windowTitle = title != nullptr ? title : "";
  platform::holdOffScreenSaver();
  return true;
}

void seedRandomNumbers() {
  uint32_t seed = 0;
  if (!platform::seedFromEnvironment(&seed)) {
    // The clock's milliseconds truncated to 32 bits: the low bits are what varies.
    seed = static_cast<uint32_t>(static_cast<uint64_t>(currentTimeMs()));
  }
  seedRandom(seed);
}

void makeProgramFolderCurrent() {
  std::string folder = programFolderOf(platform::executablePath());
  if (!folder.empty()) platform::setCurrentFolder(folder.c_str());
}

}  // namespace

std::string programFolderOf(const std::string& programPath) {
  size_t cut = programPath.find_last_of("/\\");
  if (cut == std::string::npos) return programPath;
  return programPath.substr(0, cut);
}

const char* engineStartupFailure() { return startupFailure.c_str(); }

int engineStartup(void* instance, void* /*previousInstance*/, const char* /*commandLine*/,
                  int /*showCommand*/, const char* title) {
  startupFailure.clear();
  engine.instanceHandle = instance;
  if (!createMainWindow(title)) {
    startupFailure = "Kestrum could not open its window: " + platform::failureReason();
    return 0;
  }
  platform::deleteErrorLog();
  // The input system and the sound system with its 256 slots are created here.
  engine.network = createNetwork();
  useNetworkRecord(engine.network);
  engine.renderer = new OpenGLVarizevu;
  if (engine.renderer->createContext(engine.windowHandle, engine.screenWidth,
                                     engine.screenHeight, 0, engine.framesPerSecond) == 0) {
    startupFailure = "Kestrum found no OpenGL for its window: " + platform::failureReason();
    delete engine.renderer;
    engine.renderer = nullptr;
    return 0;
  }
  // The 3D engine is created on the renderer here.
  seedRandomNumbers();
  if (engine.fullScreen != 0) {
    engine.renderer->enterFullScreen();
  } else {
    engine.renderer->enterWindowed();
  }
  // Input and sound are started for the window here.
  engine.currentFont = 0;
  makeProgramFolderCurrent();
  // The two media resolvers are created here, with the program folder as both archive paths,
  // and the screen is cleared through the 2D primitives.
  stampClocks();
  swapAndWait(engine.renderer);
  engine.renderer->applyViewport(0, 0, 0, 0);
  // Font 0 is loaded from "smalfont.bmp" here and "Loading..." drawn in the middle of the
  // screen.
  presentFrame();
  engine.paused = 0;
  // There is no timer resolution to request on this platform. The game draws its own pointer.
  platform::showPointer(false);
  stampClocks();
  return 0;
}

}  // namespace kestrum

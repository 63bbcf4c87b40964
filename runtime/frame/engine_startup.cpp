// Engine start-up in its fixed order: the window, the error log, the subsystems, the renderer
// with its context, the random seed, the display mode, the working folder and media archives,
// the "Loading..." screen and the clocks. Each subsystem joins at its place with one call.
// Recorded input (replay and recording) and the frame capture start with the seed, after the
// window exists and before the first event is read or the working folder changes.
// Needs: platform window, folders and error log; every subsystem's lifecycle; recorded input
// and frame capture; the 2D commands and presentation for the loading screen.
#include "frame/engine_startup.h"

#include <cstdint>

#include "core/random_numbers.h"
#include "engine/engine_state.h"
#include "files/files_commands.h"
#include "files/files_lifecycle.h"
#include "frame/frame_capture.h"
#include "frame/frame_commands.h"
#include "frame/frame_presentation.h"
#include "frame/input_session.h"
#include "frame/window_procedure.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx3d/gfx3d_lifecycle.h"
#include "input/input_lifecycle.h"
#include "movie/movie_lifecycle.h"
#include "net/net_lifecycle.h"
#include "platform/error_log.h"
#include "platform/folders.h"
#include "platform/window.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/renderer_commands.h"
#include "renderer/renderer_lifecycle.h"
#include "sound/sound_lifecycle.h"

namespace kestrum {

namespace {

std::string startupFailure;

constexpr const char* kWindowClassText = "Kestrum";
constexpr const char* kFontFile = "smalfont.bmp";
constexpr const char* kLoadingText = "Loading...";

void stampClocks() {
  double now = currentTimeMs();
  engine.frameTimeNow = now;
  engine.frameTimePrev = now;
  engine.startTime = now;
}

// The window, centred on the desktop, with the client area of the screen size.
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

// The clock's milliseconds truncated to 32 bits: the low bits are what varies.
uint32_t clockSeed() { return static_cast<uint32_t>(static_cast<uint64_t>(currentTimeMs())); }

// The program's folder becomes the current directory, and both media resolvers start with it
// as their archive path: a folder is no archive, so media are read loose from disk unless the
// game names a real archive later.
void settleInProgramFolder(const std::string& folder) {
  if (!folder.empty()) platform::setCurrentFolder(folder.c_str());
  files::create();
  BasicString archive(folder.c_str());
  setMediaArchives(archive, archive);
}

// A cleared screen, then "Loading..." in the middle of it in font 0. The font is first built
// in (the empty name never loads), so a missing "smalfont.bmp" still shows text.
void showLoadingScreen() {
  clearScreen();
  stampClocks();
  swapAndWait(engine.renderer);
  engine.renderer->applyViewport(0, 0, 0, 0);
  double width = 0.0;
  double height = 0.0;
  getScreenSize(width, height);
  loadFont(BasicString(""), 0.0);
  loadFont(BasicString(kFontFile), 0.0);
  double cellWidth = 0.0;
  double cellHeight = 0.0;
  getFontSize(cellWidth, cellHeight);
  drawText(BasicString(kLoadingText), (width - 10 * cellWidth) * 0.5, (height - cellHeight) * 0.5);
  presentFrame();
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
  input::create();
  sound::create();
  net::create();
  if (!renderer::create()) {
    startupFailure = "Kestrum found no OpenGL for its window: " + platform::failureReason();
    return 0;
  }
  gfx3d::create();
  // The run's seed (KESTRUM_SEED, else a replayed run's, else the clock's); a recording starts
  // with it in its header, before the first input event is read.
  seedRandom(startRecordedInput(engine.screenWidth, engine.screenHeight, clockSeed()));
  std::string programFolder = programFolderOf(platform::executablePath());
  startFrameCapture(programFolder);
  renderer::start();
  input::start();
  sound::start();
  movie::create(pumpMessages);  // showMovie holds the frame loop with the window's pump
  engine.currentFont = 0;
  settleInProgramFolder(programFolder);
  showLoadingScreen();
  engine.paused = 0;
  // There is no timer resolution to request on this platform. The game draws its own pointer.
  platform::showPointer(false);
  stampClocks();
  return 0;
}

}  // namespace kestrum

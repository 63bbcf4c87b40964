// The renderer object: construction, the GL context with its software check and extension
// entry points, the 2D viewport and default state, windowed and full-screen modes, emptying
// the texture tables, the clock.
// Needs: platform window, GL loader, clock and error log; the window placements; EngineState
// (the clock and screen size read engine.renderer).
#include "renderer/opengl_varizevu.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "engine/engine_state.h"
#include "platform/clock.h"
#include "platform/error_log.h"
#include "platform/input_door.h"
#include "platform/window.h"
#include "renderer/texture_binding.h"
#include "renderer/window_placements.h"

namespace kestrum {

namespace {

// Caption and text of the warning that setupPixelFormat shows when the renderer name matches a
// software rasterizer.
constexpr const char* kSoftwareCaption = "!!OpenGL Software Emulation!!";
constexpr const char* kSoftwareText =
    "Please update your GFX adapter's driver\nso it can render OpenGL by HARDWARE\n\n\n"
    "Bitte aktualisieren Sie Ihren\nGrafkkartentreiber, damit er OpenGL\n"
    "per HARDWARE unterst\xC3\xBCtzt!";

}  // namespace

// Example: screen 800x600, x 10, y 100, height 200 gives glBottom 600 - 200 - 100 = 300, the GL
// row of the box's lower edge. Width 0 with height 50 replaces both with the screen's 800x600, and
// x and y are kept.
ViewportBox viewportBoxFor(int screenWidth, int screenHeight, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) {
    width = screenWidth;
    height = screenHeight;
  }
  // Computed in 64 bits: hostile sizes must not overflow on the way to GL.
  long long bottom = static_cast<long long>(screenHeight) - height - y;
  // Clamps to the int range so the narrowing cast below cannot wrap the sign.
  if (bottom > std::numeric_limits<int>::max()) bottom = std::numeric_limits<int>::max();
  if (bottom < std::numeric_limits<int>::min()) bottom = std::numeric_limits<int>::min();
  return ViewportBox{x, y, width, height, static_cast<int>(bottom)};
}

// Case-sensitive substring search, so "llvmpipe (LLVM ...)" matches. A null name counts as
// hardware and so shows no warning.
bool isSoftwareRenderer(const char* rendererName) {
  if (rendererName == nullptr) return false;
  static constexpr const char* kSoftwareNames[] = {"llvmpipe", "softpipe", "swrast",
                                                   "Software Rasterizer"};
  for (const char* name : kSoftwareNames) {
    if (std::strstr(rendererName, name) != nullptr) return true;
  }
  return false;
}

OpenGLVarizevu::OpenGLVarizevu() {
  // The tables are zeroed before resetAllSlots runs. clearSlot then finds no texture names, so it
  // leaves the binding cache alone, and its delete[] sees only null masks. contextReady is 0, so
  // no GL call is made here.
  std::memset(textureNames, 0, sizeof textureNames);
  boundSlot = 0;
  boundSlotUnit1 = -1;
  boundMipmapped = 0;
  std::memset(alphaMasks, 0, sizeof alphaMasks);
  std::memset(backgrounds, 0, sizeof backgrounds);
  palette = nullptr;
  window = nullptr;
  screenWidth = 0;
  screenHeight = 0;
  colourDepth = 0;
  fullScreen = 0;
  viewportX = viewportY = viewportWidth = viewportHeight = 0;
  contextReady = 0;
  contextMade = 0;
  std::memset(&gl, 0, sizeof gl);
  std::memset(&sentBinding, 0, sizeof sentBinding);
  frameInterval = frameIntervalForRate(0);
  // The counter fields must be set before currentTimeMs below, which reads them. A frequency of 0
  // falls back to the millisecond tick count.
  uint64_t frequency = platform::performanceFrequency();
  counterFrequency = static_cast<double>(frequency);
  counterAvailable = frequency > 0 ? 1 : 0;
  nextFrameTime = currentTimeMs();
  // Sets the sprite sizes to -1 and 0, the empty markers that the memsets above do not give.
  resetAllSlots();
  drawingAlpha = 0.0f;
}

OpenGLVarizevu::~OpenGLVarizevu() {
  // Runs while contextReady is still set, so texture names are deleted through GL before the
  // context goes. Full screen is left only when a context was made.
  resetAllSlots();
  if (contextMade) enterWindowed();
  platform::deleteGLContext(window);
  contextReady = 0;
  contextMade = 0;
}

void OpenGLVarizevu::resetAllSlots() {
  for (int slot = 0; slot < kSpriteSlotCount; ++slot) clearSlot(slot);
  // Visits all 65536 sprite slots and all 16 background images.
  for (int index = 0; index < kBackgroundImageCount; ++index) freeBackground(index);
}

void OpenGLVarizevu::clearSlot(int slot) {
  // A deleted texture that is bound falls back to texture 0.
  if (textureNames[slot][0] != 0 || textureNames[slot][1] != 0) forgetCachedGLState(*this);
  // Without a context the names are only dropped, not deleted.
  if (contextReady) {
    for (GLuint& name : textureNames[slot]) {
      if (name != 0) glDeleteTextures(1, &name);
    }
  }
  textureNames[slot][0] = textureNames[slot][1] = 0;
  textureWidths[slot] = -1;
  textureHeights[slot] = -1;
  imageWidths[slot] = 0;
  imageHeights[slot] = 0;
  delete[] alphaMasks[slot];
  alphaMasks[slot] = nullptr;
}

void OpenGLVarizevu::freeBackground(int index) {
  BackgroundImage& background = backgrounds[index];
  // A non-zero column count marks an image that has tiles. After the memset below, a second call
  // touches neither GL nor the cache.
  if (background.columns != 0) forgetCachedGLState(*this);
  if (contextReady) {
    for (GLuint& name : background.tileTextures) {
      if (name != 0) glDeleteTextures(1, &name);
    }
  }
  std::memset(&background, 0, sizeof background);
}

double OpenGLVarizevu::currentTimeMs() const {
  if (counterAvailable) {
    // Example: counter 3,000,000 at frequency 1,000,000 gives 3000 ms.
    return static_cast<double>(platform::performanceCounter()) * 1000.0 / counterFrequency;
  }
  return static_cast<double>(platform::tickCountMs());
}

void OpenGLVarizevu::setFrameRate(int framesPerSecond) {
  frameInterval = frameIntervalForRate(framesPerSecond);
}

int OpenGLVarizevu::createContext(platform::Window* target, int width, int height, int colourBits,
                                  int framesPerSecond) {
  window = target;
  setFrameRate(framesPerSecond);
  int windowWidth = 0;
  int windowHeight = 0;
  // A width or height of 0 or less takes the client size, e.g. 0 x 0 in an 800x600 window gives
  // 800x600. colourBits 0 takes the desktop's depth.
  platform::clientSize(window, &windowWidth, &windowHeight);
  if (colourBits == 0) colourBits = platform::desktopMode().bitsPerPixel;
  if (width <= 0) width = windowWidth;
  if (height <= 0) height = windowHeight;
  fullScreen = 0;
  // The screen size must be stored before applyViewport below, which sizes the viewport from it.
  screenHeight = height;
  colourDepth = colourBits;
  screenWidth = width;
  if (!platform::createGLContext(window)) {
    writeErrorLog("No OpenGL context");
    // contextMade stays 0, so the destructor will not try to leave full screen.
    return 0;
  }
  contextMade = 1;
  setupPixelFormat();
  // Restarts the frame limiter from the time the context exists, not from construction.
  nextFrameTime = currentTimeMs();
  // Fetched only after the context is current, because glGetString reads the current context's
  // extension string.
  gl = fetchExtensionFunctions();
  applyViewport(0, 0, 0, 0);
  // Set last: texture deletion in clearSlot and freeBackground waits for it.
  contextReady = 1;
  return 1;
}

void OpenGLVarizevu::setupPixelFormat() {
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // Also called again after a full-screen retry at the desktop depth, so the result is logged a
  // second time.
  if (renderer == nullptr) return;  // nothing to describe: skip the check silently
  if (isSoftwareRenderer(renderer)) {
    platform::showMessageBox(platform::MessageBoxKind::kWarning, kSoftwareCaption, kSoftwareText);
    writeErrorLog("OpenGL Software Emulation");
  } else {
    writeErrorLog("OpenGL Hardware Support");
  }
}

void OpenGLVarizevu::applyViewport(int x, int y, int width, int height) {
  // Flushes first, so drawing still queued is finished under the old viewport.
  glFlush();
  ViewportBox box = viewportBoxFor(screenWidth, screenHeight, x, y, width, height);
  viewportX = box.x;
  viewportY = box.y;
  viewportWidth = box.width;
  viewportHeight = box.height;
  glViewport(box.x, box.glBottom, box.width, box.height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The top edge is y 0 and the bottom edge is y -height, in viewport pixels.
  glOrtho(0.0, box.width, -static_cast<double>(box.height), 0.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  glEnable(GL_TEXTURE_2D);
  // Drops the cached binding so that the next bind is sent to GL again.
  forgetCachedGLState(*this);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glEnable(GL_ALPHA_TEST);
  // Texels with alpha 0.15 or less are not drawn, e.g. key-colour pixels made transparent.
  glAlphaFunc(GL_GREATER, 0.15f);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glShadeModel(GL_FLAT);
  // Texture-coordinate generation is left alone: it belongs to the 3D engine's sphere mapping,
  // which outlives a viewport change.
  static constexpr GLenum kOff[] = {GL_DITHER,
                                    GL_FOG,
                                    GL_LINE_SMOOTH,
                                    GL_POINT_SMOOTH,
                                    GL_POLYGON_SMOOTH,
                                    GL_STENCIL_TEST,
                                    GL_POLYGON_OFFSET_POINT,
                                    GL_COLOR_MATERIAL,
                                    GL_AUTO_NORMAL,
                                    GL_NORMALIZE,
                                    GL_LIGHTING};
  for (GLenum capability : kOff) glDisable(capability);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_FASTEST);
}

int OpenGLVarizevu::enterWindowed() {
  if (fullScreen) {
    platform::leaveFullScreenMode(window);
    // fullScreen is still 1 below in this case, so a window coming back from full screen is
    // centred rather than kept where it was.
    restoreWindowPlacementsTwice();
  }
  platform::setWindowFramed(window, true);
  // The client area is exactly the screen size here: caption and border are the window
  // manager's and count as 0.
  platform::WindowPlacement placement;
  int left = 0;
  int top = 0;
  if (!fullScreen && platform::readPlacement(window, &placement)) {
    left = placement.x;
    top = placement.y;
  } else {
    platform::DisplayMode desktop = platform::desktopMode();
    // Example: desktop 1920x1080 and screen 800x600 give left 560 and top 240. A failed
    // readPlacement centres as well.
    left = (desktop.width - screenWidth) / 2;
    top = (desktop.height - screenHeight) / 2;
  }
  platform::placeWindow(window, left, top, screenWidth, screenHeight);
  platform::showWindow(window);
  platform::raiseWindow(window);
  applyViewport(0, 0, 0, 0);
  fullScreen = 0;
  return 1;
}

int OpenGLVarizevu::enterFullScreen() {
  int desktopBits = platform::desktopMode().bitsPerPixel;
  // 0 asks for the desktop's depth. Example: colourDepth 16 on a 32-bit desktop requests 16; if
  // refused, it retries at 0 and colourDepth becomes 32.
  int requestBits = (colourDepth != 0 && colourDepth != desktopBits) ? colourDepth : 0;
  if (!platform::enterFullScreenMode(window, screenWidth, screenHeight, requestBits)) {
    bool retried =
        requestBits != 0 && platform::enterFullScreenMode(window, screenWidth, screenHeight, 0);
    if (!retried) {
      platform::soundBell();
      writeErrorLog("No Fullscreen Mode available");
      // The mode is left windowed, and this returns 0 to the caller.
      enterWindowed();
      return 0;
    }
    colourDepth = desktopBits;
    setupPixelFormat();
  }
  platform::setWindowFramed(window, false);
  platform::showWindow(window);
  platform::raiseWindow(window);
  applyViewport(0, 0, 0, 0);
  fullScreen = 1;
  return 1;
}

void OpenGLVarizevu::swapBuffersAndClear() {
  glFlush();
  platform::swapWindowBuffers(window);
  platform::countPresentedFrame();
  // The new back buffer starts at the clear colour set in applyViewport, opaque black.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void OpenGLVarizevu::resetFrameState() {
  glEnable(GL_BLEND);
  glDisable(GL_BLEND);
  drawingAlpha = 1.0f;
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  // The persistent background drawn next covers the whole screen even when the frame before
  // ended in a smaller viewport, so the full viewport is set first.
  applyViewport(0, 0, 0, 0);
}

double currentTimeMs() {
  // Once a renderer exists, its cached frequency is used; before that the frequency is read on
  // each call, with the same conversion.
  if (engine.renderer != nullptr) return engine.renderer->currentTimeMs();
  uint64_t frequency = platform::performanceFrequency();
  if (frequency == 0) return static_cast<double>(platform::tickCountMs());
  return static_cast<double>(platform::performanceCounter()) * 1000.0 /
         static_cast<double>(frequency);
}

void writeErrorLog(const char* text) { platform::appendErrorLog(text != nullptr ? text : "null"); }

ScreenSize screenSize() {
  if (engine.renderer != nullptr) {
    return ScreenSize{engine.renderer->screenWidth, engine.renderer->screenHeight};
  }
  return ScreenSize{engine.screenWidth, engine.screenHeight};
}

double frameIntervalForRate(int framesPerSecond) {
  // Example: 60 gives 1000 / 60 ≈ 16.67 ms; 0 or a negative rate gives 2.0 ms.
  if (framesPerSecond <= 0) return 2.0;
  return 1000.0 / static_cast<double>(framesPerSecond);
}

}  // namespace kestrum

// The renderer object: construction, the GL context with its software check and extension
// entry points, the 2D viewport and default state, windowed and full-screen modes, the clock,
// and the BASIC commands that land here.
// Needs: platform window, GL loader, clock and error log; the frame's placement table and
// EngineState (the commands act on engine.renderer).
#include "gfx2d/opengl_varizevu.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "core/number_conversion.h"

#include "engine/engine_state.h"
#include "frame/frame_limiter.h"
#include "frame/window_procedure.h"
#include "platform/clock.h"
#include "platform/error_log.h"
#include "platform/window.h"

namespace kestrum {

namespace {

// Shown together with kSoftwareCaption as a warning box by setupPixelFormat when the GL_RENDERER
// text names a software rasterizer.
constexpr const char* kSoftwareCaption = "!!OpenGL Software Emulation!!";
constexpr const char* kSoftwareText =
    "Please update your GFX adapter's driver\nso it can render OpenGL by HARDWARE\n\n\n"
    "Bitte aktualisieren Sie Ihren\nGrafkkartentreiber, damit er OpenGL\n"
    "per HARDWARE unterst\xC3\xBCtzt!";

}  // namespace

// Converts a top-left based rectangle to GL's bottom-left origin: glBottom = screenHeight - height
// - y. Example: on a 640 x 480 screen, (10, 20, 100, 50) gives glBottom 480 - 50 - 20 = 410; (10,
// 20, 0, 0) becomes 640 x 480 at (10, 20) with glBottom -20.
ViewportBox viewportBoxFor(int screenWidth, int screenHeight, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) {
    width = screenWidth;
    height = screenHeight;
  }
  // Computed in 64 bits: hostile sizes must not overflow on the way to GL.
  long long bottom = static_cast<long long>(screenHeight) - height - y;
  // glViewport takes a GLint, so the 64-bit result is clamped to int rather than wrapped; e.g.
  // screenHeight 0, height and y both INT_MAX give about -4.29e9, which becomes INT_MIN.
  if (bottom > std::numeric_limits<int>::max()) bottom = std::numeric_limits<int>::max();
  if (bottom < std::numeric_limits<int>::min()) bottom = std::numeric_limits<int>::min();
  return ViewportBox{x, y, width, height, static_cast<int>(bottom)};
}

// A plain case-sensitive substring match, so a name such as "llvmpipe (LLVM ...)" counts; a null
// name counts as hardware.
bool isSoftwareRenderer(const char* rendererName) {
  if (rendererName == nullptr) return false;
  static constexpr const char* kSoftwareNames[] = {"llvmpipe", "softpipe", "swrast",
                                                   "Software Rasterizer"};
  for (const char* name : kSoftwareNames) {
    if (std::strstr(rendererName, name) != nullptr) return true;
  }
  return false;
}

bool extensionListed(const char* extensions, const char* extension) {
  // An empty extension is refused because strstr would match it at the very start of any list.
  if (extensions == nullptr || extension == nullptr || extension[0] == '\0') return false;
  size_t length = std::strlen(extension);
  // Each hit that is only part of a longer name, e.g. "GL_ARB_multitexture" inside
  // "GL_ARB_multitexture_x", fails endsWord, and the search goes on one character further.
  for (const char* at = std::strstr(extensions, extension); at != nullptr;
       at = std::strstr(at + 1, extension)) {
    // at[-1] is only read when at lies past the list's first character.
    bool startsWord = at == extensions || at[-1] == ' ';
    bool endsWord = at[length] == ' ' || at[length] == '\0';
    if (startsWord && endsWord) return true;
  }
  return false;
}

// Puts every field in a known state before any GL context exists; contextReady is 0, so
// resetAllSlots at the end only sets the empty sizes and frees masks without deleting texture
// names.
OpenGLVarizevu::OpenGLVarizevu() {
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
  uint64_t frequency = platform::performanceFrequency();
  counterFrequency = static_cast<double>(frequency);
  counterAvailable = frequency > 0 ? 1 : 0;
  nextFrameTime = currentTimeMs();
  resetAllSlots();
  drawingAlpha = 0.0f;
}

// Slots are emptied first, while the context can still delete texture names; full screen is left
// only when a context was made, since enterWindowed issues GL calls.
OpenGLVarizevu::~OpenGLVarizevu() {
  resetAllSlots();
  if (contextMade) enterWindowed();
  platform::deleteGLContext(window);
  contextReady = 0;
  contextMade = 0;
}

void OpenGLVarizevu::resetAllSlots() {
  for (int slot = 0; slot < kSpriteSlotCount; ++slot) clearSlot(slot);
  for (int index = 0; index < kBackgroundImageCount; ++index) freeBackground(index);
}

// Counter ticks to ms: e.g. frequency 1,000,000 and counter 2,500,000 give 2500 ms; without a
// counter the platform's millisecond tick count is used.
double OpenGLVarizevu::currentTimeMs() const {
  if (counterAvailable) {
    return static_cast<double>(platform::performanceCounter()) * 1000.0 / counterFrequency;
  }
  return static_cast<double>(platform::tickCountMs());
}

void OpenGLVarizevu::setFrameRate(int framesPerSecond) {
  frameInterval = frameIntervalForRate(framesPerSecond);
}

// Window, frame rate and sizes are stored before the context is asked for, so they stay set even
// when 0 is returned; the renderer check, extension fetch and viewport need the current context
// and so come after it.
int OpenGLVarizevu::createContext(platform::Window* target, int width, int height, int colourBits,
                                  int framesPerSecond) {
  window = target;
  setFrameRate(framesPerSecond);
  int windowWidth = 0;
  int windowHeight = 0;
  platform::clientSize(window, &windowWidth, &windowHeight);
  // The desktop's depth is stored, so colourDepth is non-zero after this call.
  if (colourBits == 0) colourBits = platform::desktopMode().bitsPerPixel;
  if (width <= 0) width = windowWidth;
  if (height <= 0) height = windowHeight;
  fullScreen = 0;
  screenHeight = height;
  colourDepth = colourBits;
  screenWidth = width;
  if (!platform::createGLContext(window)) {
    writeErrorLog("No OpenGL context");
    return 0;
  }
  contextMade = 1;
  setupPixelFormat();
  nextFrameTime = currentTimeMs();
  fetchExtensionFunctions();
  applyViewport(0, 0, 0, 0);
  contextReady = 1;
  return 1;
}

void OpenGLVarizevu::setupPixelFormat() {
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // Without a renderer name neither the warning box nor a log line is produced.
  if (renderer == nullptr) return;  // nothing to describe: skip the check silently
  if (isSoftwareRenderer(renderer)) {
    platform::showMessageBox(platform::MessageBoxKind::kWarning, kSoftwareCaption, kSoftwareText);
    writeErrorLog("OpenGL Software Emulation");
  } else {
    writeErrorLog("OpenGL Hardware Support");
  }
}

void OpenGLVarizevu::fetchExtensionFunctions() {
  // All pointers are zeroed first, so an entry point whose extension is not listed stays null.
  std::memset(&gl, 0, sizeof gl);
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // Casts the untyped address to the exact pointer type of the field passed in, taken through
  // decltype.
  auto fetch = [](auto& pointer, const char* name) {
    pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(
        platform::glFunctionAddress(name));
  };
  // The buffer-object functions come with multitexturing: the 3D engine expects both or none.
  if (extensionListed(extensions, "GL_ARB_multitexture")) {
    fetch(gl.activeTexture, "glActiveTextureARB");
    fetch(gl.multiTexCoord2f, "glMultiTexCoord2fARB");
    fetch(gl.clientActiveTexture, "glClientActiveTextureARB");
    fetch(gl.genBuffers, "glGenBuffersARB");
    fetch(gl.bindBuffer, "glBindBufferARB");
    fetch(gl.bufferData, "glBufferDataARB");
    fetch(gl.deleteBuffers, "glDeleteBuffersARB");
    fetch(gl.mapBuffer, "glMapBufferARB");
    fetch(gl.unmapBuffer, "glUnmapBufferARB");
  }
  // The shader and program object entry points are fetched only when GL_ARB_fragment_program is
  // listed.
  if (extensionListed(extensions, "GL_ARB_fragment_program")) {
    fetch(gl.createProgramObject, "glCreateProgramObjectARB");
    fetch(gl.deleteObject, "glDeleteObjectARB");
    fetch(gl.createShaderObject, "glCreateShaderObjectARB");
    fetch(gl.shaderSource, "glShaderSourceARB");
    fetch(gl.compileShader, "glCompileShaderARB");
    fetch(gl.getObjectParameteriv, "glGetObjectParameterivARB");
    fetch(gl.attachObject, "glAttachObjectARB");
    fetch(gl.getInfoLog, "glGetInfoLogARB");
    fetch(gl.linkProgram, "glLinkProgramARB");
    fetch(gl.useProgramObject, "glUseProgramObjectARB");
    fetch(gl.getUniformLocation, "glGetUniformLocationARB");
    fetch(gl.uniform1f, "glUniform1fARB");
    fetch(gl.uniform1i, "glUniform1iARB");
  }
}

void OpenGLVarizevu::applyViewport(int x, int y, int width, int height) {
  glFlush();
  ViewportBox box = viewportBoxFor(screenWidth, screenHeight, x, y, width, height);
  viewportX = box.x;
  viewportY = box.y;
  viewportWidth = box.width;
  viewportHeight = box.height;
  glViewport(box.x, box.glBottom, box.width, box.height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // x runs 0 .. width to the right and y from -height at the bottom to 0 at the top, which is why
  // drawing code passes -y; e.g. height 480 puts row 0 at the top edge and y = -480 at the bottom.
  glOrtho(0.0, box.width, -static_cast<double>(box.height), 0.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  glEnable(GL_TEXTURE_2D);
  // Turning GL_TEXTURE_2D on happens outside bindSlot, so its cache of what was sent must be
  // dropped.
  forgetTextureBinding();
  glDisable(GL_DEPTH_TEST);
  // Only counterclockwise polygons in these coordinates are drawn; a quad given in clockwise order
  // is culled.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glEnable(GL_ALPHA_TEST);
  // Texels with alpha 0.15 or less, such as key-colour texels with alpha 0, are dropped even when
  // blending is off.
  glAlphaFunc(GL_GREATER, 0.15f);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glShadeModel(GL_FLAT);
  static constexpr GLenum kOff[] = {
      GL_DITHER,         GL_FOG,           GL_LINE_SMOOTH,          GL_POINT_SMOOTH,
      GL_POLYGON_SMOOTH, GL_STENCIL_TEST,  GL_POLYGON_OFFSET_POINT, GL_COLOR_MATERIAL,
      GL_TEXTURE_GEN_S,  GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R,        GL_TEXTURE_GEN_Q,
      GL_NORMALIZE,      GL_LIGHTING};
  for (GLenum capability : kOff) glDisable(capability);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_FASTEST);
}

int OpenGLVarizevu::enterWindowed() {
  if (fullScreen) {
    platform::leaveFullScreenMode(window);
    // fullScreen is still 1 when coming from full screen, so the window is centred below instead
    // of placed at a stored position.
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
    // Centring example: desktop 1920 x 1080 and screen 640 x 480 give left 640, top 300.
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
  // that fails, a retry with 0 that succeeds sets colourDepth to 32 and checks the renderer again.
  int requestBits = (colourDepth != 0 && colourDepth != desktopBits) ? colourDepth : 0;
  if (!platform::enterFullScreenMode(window, screenWidth, screenHeight, requestBits)) {
    bool retried =
        requestBits != 0 && platform::enterFullScreenMode(window, screenWidth, screenHeight, 0);
    // With no full-screen mode at all the player hears the bell, the failure is logged, the window
    // mode is restored and 0 is returned.
    if (!retried) {
      platform::soundBell();
      writeErrorLog("No Fullscreen Mode available");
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
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void OpenGLVarizevu::resetFrameState() {
  glEnable(GL_BLEND);
  glDisable(GL_BLEND);
  // Drawing alpha 1 with a white colour draws textures unscaled, as after setAlphaMode 0.
  drawingAlpha = 1.0f;
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  // The persistent background covers the whole screen even when the frame before ended in a
  // smaller viewport, so the full viewport is set before it is drawn.
  applyViewport(0, 0, 0, 0);
  drawBackground(0);
}

double currentTimeMs() {
  // Once the renderer exists its clock is used; before that the same formula runs on the platform
  // counter directly.
  if (engine.renderer != nullptr) return engine.renderer->currentTimeMs();
  uint64_t frequency = platform::performanceFrequency();
  if (frequency == 0) return static_cast<double>(platform::tickCountMs());
  return static_cast<double>(platform::performanceCounter()) * 1000.0 /
         static_cast<double>(frequency);
}

void writeErrorLog(const char* text) { platform::appendErrorLog(text != nullptr ? text : "null"); }

double setScreen(double width, double height, double fullScreen) {
  OpenGLVarizevu* renderer = engine.renderer;
  if (renderer == nullptr) return 0.0;
  int w = saturateToInt32(width);
  int h = saturateToInt32(height);
  // A size of 0 keeps the current one; a negative size could never be shown, so it keeps it too.
  if (w > 0) renderer->screenWidth = w;
  if (h > 0) renderer->screenHeight = h;
  int result =
      saturateToInt32(fullScreen) != 0 ? renderer->enterFullScreen() : renderer->enterWindowed();
  return static_cast<double>(result);
}

double isFullScreen() {
  // Without a renderer both queries report 0.
  return (engine.renderer != nullptr && engine.renderer->fullScreen) ? 1.0 : 0.0;
}

void getScreenSize(double& width, double& height) {
  width = engine.renderer != nullptr ? engine.renderer->screenWidth : 0.0;
  height = engine.renderer != nullptr ? engine.renderer->screenHeight : 0.0;
}

void setViewport(double x, double y, double width, double height) {
  if (engine.renderer == nullptr) return;
  // The 3D engine's shadow pass is finished here first once it exists (setShadowPass 0).
  engine.renderer->applyViewport(saturateToInt32(x), saturateToInt32(y), saturateToInt32(width),
                                 saturateToInt32(height));
}

void setFrameRate(double framesPerSecond) {
  if (engine.renderer != nullptr) engine.renderer->setFrameRate(saturateToInt32(framesPerSecond));
}

}  // namespace kestrum

// The movie picture into the back buffer, through a framebuffer copy or written pixels, with
// the GL state made neutral for the foreign drawing and restored after.
// Needs: the renderer (state guard, extension entry points), the platform media player and GL
// loader, GL.
#include "movie/movie_picture.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "platform/window.h"
#include "renderer/gl_functions.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/texture_binding.h"

namespace kestrum {

namespace {

// The entry points beyond the renderer's: framebuffers for the copy, and what is bound back to
// 0 after mpv has drawn.
struct MovieGLFunctions {
  bool fetched = false;
  int major = 0;
  int minor = 0;
  PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
  PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;
  PFNGLBINDVERTEXARRAYPROC bindVertexArray = nullptr;
  PFNGLUSEPROGRAMPROC useProgram = nullptr;
  PFNGLBINDBUFFERPROC bindBuffer = nullptr;
};

MovieGLFunctions movieGL;

bool versionAtLeast(int major, int minor) {
  return movieGL.major > major || (movieGL.major == major && movieGL.minor >= minor);
}

// The context's version from the start of its version text ("4.5 (Compatibility Profile) ...").
void readVersion() {
  const char* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (text == nullptr) return;
  char* end = nullptr;
  movieGL.major = static_cast<int>(std::strtol(text, &end, 10));
  if (end != nullptr && *end == '.')
    movieGL.minor = static_cast<int>(std::strtol(end + 1, nullptr, 10));
}

// Fetched once (the runtime has one GL context); only what the version or the extension
// string promises.
const MovieGLFunctions& fetchMovieGL() {
  if (movieGL.fetched) return movieGL;
  movieGL = MovieGLFunctions{};
  movieGL.fetched = true;
  readVersion();
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  auto fetch = [](auto& pointer, const char* name) {
    pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(
        platform::glFunctionAddress(name));
  };
  if (versionAtLeast(2, 0)) {
    fetch(movieGL.useProgram, "glUseProgram");
    fetch(movieGL.bindBuffer, "glBindBuffer");
  }
  if (versionAtLeast(3, 0) || extensionListed(extensions, "GL_ARB_framebuffer_object")) {
    fetch(movieGL.genFramebuffers, "glGenFramebuffers");
    fetch(movieGL.deleteFramebuffers, "glDeleteFramebuffers");
    fetch(movieGL.bindFramebuffer, "glBindFramebuffer");
    fetch(movieGL.framebufferTexture2D, "glFramebufferTexture2D");
    fetch(movieGL.checkFramebufferStatus, "glCheckFramebufferStatus");
    fetch(movieGL.blitFramebuffer, "glBlitFramebuffer");
  }
  if (versionAtLeast(3, 0) || extensionListed(extensions, "GL_ARB_vertex_array_object")) {
    fetch(movieGL.bindVertexArray, "glBindVertexArray");
  }
  return movieGL;
}

bool canCopyFramebuffers(const MovieGLFunctions& gl) {
  return gl.genFramebuffers != nullptr && gl.deleteFramebuffers != nullptr &&
         gl.bindFramebuffer != nullptr && gl.framebufferTexture2D != nullptr &&
         gl.checkFramebufferStatus != nullptr && gl.blitFramebuffer != nullptr;
}

// The capabilities that would change what foreign drawing puts on the screen.
constexpr GLenum kSwitchedOff[] = {
    GL_DEPTH_TEST,    GL_STENCIL_TEST,    GL_SCISSOR_TEST,   GL_ALPHA_TEST,
    GL_CULL_FACE,     GL_BLEND,           GL_COLOR_LOGIC_OP, GL_FOG,
    GL_LIGHTING,      GL_POLYGON_STIPPLE, GL_POLYGON_SMOOTH, GL_POLYGON_OFFSET_FILL,
    GL_CLIP_PLANE0,   GL_CLIP_PLANE1,     GL_CLIP_PLANE2,    GL_CLIP_PLANE3,
    GL_CLIP_PLANE4,   GL_CLIP_PLANE5,     GL_TEXTURE_GEN_S,  GL_TEXTURE_GEN_T,
    GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q,
};

void switchOffTexturing() {
  glDisable(GL_TEXTURE_1D);
  glDisable(GL_TEXTURE_2D);
  if (versionAtLeast(1, 3)) glDisable(GL_TEXTURE_CUBE_MAP);
}

// Inside the state guard: a neutral state for drawing that is not the runtime's.
void neutraliseState(const OpenGLVarizevu& renderer) {
  const MovieGLFunctions& gl = fetchMovieGL();
  for (GLenum capability : kSwitchedOff) glDisable(capability);
  if (hasMultitexture(renderer.gl)) {
    for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
      renderer.gl.activeTexture(unit);
      switchOffTexturing();
    }
  } else {
    switchOffTexturing();
  }
  if (versionAtLeast(3, 0)) glDisable(GL_FRAMEBUFFER_SRGB);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  if (gl.useProgram != nullptr) gl.useProgram(0);
  if (gl.bindBuffer != nullptr && versionAtLeast(2, 1)) {
    gl.bindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    gl.bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  }
}

// After mpv: what it leaves bound that the attribute stacks do not restore.
void bindBackToZero() {
  const MovieGLFunctions& gl = fetchMovieGL();
  if (gl.bindFramebuffer != nullptr) gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
  if (gl.useProgram != nullptr) gl.useProgram(0);
  if (gl.bindVertexArray != nullptr) gl.bindVertexArray(0);
  if (gl.bindBuffer != nullptr) {
    gl.bindBuffer(GL_ARRAY_BUFFER, 0);
    gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (versionAtLeast(2, 1)) {
      gl.bindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
      gl.bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
  }
}

// GL counts rows from the bottom of the window: the row of the picture's lower edge.
int pictureBottom(const MoviePicture& picture) {
  return picture.clientHeight - picture.rect.y - picture.rect.height;
}

bool coversClientArea(const MoviePicture& picture) {
  const MovieRect& rect = picture.rect;
  return rect.x == 0 && rect.y == 0 && rect.width == picture.clientWidth &&
         rect.height == picture.clientHeight;
}

// Black around the picture: only the bars are cleared, each a scissored clear, since a clear
// of the whole window costs a pass over every pixel on a software rasterizer.
void clearBars(const MoviePicture& picture) {
  const MovieRect& rect = picture.rect;
  const int width = picture.clientWidth;
  const int height = picture.clientHeight;
  const int bottom = pictureBottom(picture);
  const int bars[4][4] = {
      {0, bottom + rect.height, width, height - bottom - rect.height},          // above
      {0, 0, width, bottom},                                                    // below
      {0, bottom, rect.x, rect.height},                                         // left
      {rect.x + rect.width, bottom, width - rect.x - rect.width, rect.height},  // right
  };
  glViewport(0, 0, width, height);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glEnable(GL_SCISSOR_TEST);
  for (const auto& bar : bars) {
    if (bar[2] <= 0 || bar[3] <= 0) continue;
    glScissor(bar[0], bar[1], bar[2], bar[3]);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);
}

void deleteFramebuffer(MoviePicture& picture) {
  const MovieGLFunctions& gl = fetchMovieGL();
  if (picture.framebuffer != 0 && gl.deleteFramebuffers != nullptr) {
    gl.deleteFramebuffers(1, &picture.framebuffer);
  }
  if (picture.texture != 0) glDeleteTextures(1, &picture.texture);
  picture.framebuffer = 0;
  picture.texture = 0;
  picture.textureWidth = 0;
  picture.textureHeight = 0;
}

// A framebuffer with a texture of the rectangle's size; made again when the size changes.
bool prepareFramebuffer(MoviePicture& picture) {
  const MovieGLFunctions& gl = fetchMovieGL();
  if (picture.framebuffer != 0 && picture.textureWidth == picture.rect.width &&
      picture.textureHeight == picture.rect.height) {
    return true;
  }
  deleteFramebuffer(picture);
  glGenTextures(1, &picture.texture);
  glBindTexture(GL_TEXTURE_2D, picture.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.rect.width, picture.rect.height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  gl.genFramebuffers(1, &picture.framebuffer);
  gl.bindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
  gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture.texture, 0);
  bool complete = gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    deleteFramebuffer(picture);
    return false;
  }
  picture.textureWidth = picture.rect.width;
  picture.textureHeight = picture.rect.height;
  return true;
}

bool drawThroughFramebuffer(platform::MediaPlayer* player, MoviePicture& picture) {
  const MovieGLFunctions& gl = fetchMovieGL();
  // A picture over the whole window needs no copy: mpv draws straight into it.
  if (coversClientArea(picture)) {
    return platform::drawMediaFrame(player, 0, picture.clientWidth, picture.clientHeight);
  }
  if (!canCopyFramebuffers(gl) || !prepareFramebuffer(picture)) return false;
  const MovieRect& rect = picture.rect;
  bool drawn = platform::drawMediaFrame(player, picture.framebuffer, rect.width, rect.height);
  bindBackToZero();
  clearBars(picture);
  if (!drawn) return false;
  int bottom = pictureBottom(picture);
  gl.bindFramebuffer(GL_READ_FRAMEBUFFER, picture.framebuffer);
  gl.blitFramebuffer(0, 0, rect.width, rect.height, rect.x, bottom, rect.x + rect.width,
                     bottom + rect.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

constexpr size_t kRowAlignment = 64;  // what mpv's software scalers want of rows and pointer

void preparePixels(MoviePicture& picture) {
  const MovieRect& rect = picture.rect;
  if (picture.pixels != nullptr && picture.pixelsWidth == rect.width &&
      picture.pixelsHeight == rect.height) {
    return;
  }
  size_t stride =
      (static_cast<size_t>(rect.width) * 4 + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
  picture.memory.reset(new uint8_t[stride * static_cast<size_t>(rect.height) + kRowAlignment]);
  auto address = reinterpret_cast<uintptr_t>(picture.memory.get());
  picture.pixels = picture.memory.get() + (kRowAlignment - address % kRowAlignment) % kRowAlignment;
  picture.stride = stride;
  picture.pixelsWidth = rect.width;
  picture.pixelsHeight = rect.height;
}

// Writes the software picture top row first, downward from the rectangle's top edge. The
// raster position is set at the window's lower-left corner (always inside it) and moved to
// the top edge, which itself may lie outside the clip volume.
void writePixels(const MoviePicture& picture) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRasterPos2f(-1.0f, -1.0f);
  glBitmap(0, 0, 0.0f, 0.0f, static_cast<GLfloat>(picture.rect.x),
           static_cast<GLfloat>(picture.clientHeight - picture.rect.y), nullptr);
  glPixelZoom(1.0f, -1.0f);
  glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
  for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE}) {
    glPixelTransferf(scale, 1.0f);
  }
  for (GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS}) {
    glPixelTransferf(bias, 0.0f);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(picture.stride / 4));
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glDrawPixels(picture.rect.width, picture.rect.height, GL_RGBA, GL_UNSIGNED_BYTE, picture.pixels);
}

bool drawInSoftware(platform::MediaPlayer* player, MoviePicture& picture) {
  preparePixels(picture);
  const MovieRect& rect = picture.rect;
  bool drawn = platform::drawMediaFrameToMemory(player, picture.pixels, rect.width, rect.height,
                                                picture.stride);
  clearBars(picture);
  if (drawn) writePixels(picture);
  return drawn;
}

}  // namespace

ForeignGLScope::ForeignGLScope(OpenGLVarizevu& renderer) : guard_(renderer) {
  neutraliseState(renderer);
}

ForeignGLScope::~ForeignGLScope() { bindBackToZero(); }

platform::MediaPicture pictureWayForContext() {
  const MovieGLFunctions& gl = fetchMovieGL();
  if (versionAtLeast(2, 1) && canCopyFramebuffers(gl)) return platform::MediaPicture::kOpenGL;
  return platform::MediaPicture::kSoftware;
}

bool drawMoviePicture(OpenGLVarizevu& renderer, platform::MediaPlayer* player,
                      MoviePicture& picture, int clientWidth, int clientHeight) {
  const platform::MediaStatus& status = platform::mediaStatus(player);
  MovieRect rect =
      fitMoviePicture(clientWidth, clientHeight, status.pictureWidth, status.pictureHeight);
  if (rect.empty()) return false;
  picture.clientWidth = clientWidth;
  picture.clientHeight = clientHeight;
  picture.rect = rect;
  ForeignGLScope scope(renderer);
  return platform::mediaPicture(player) == platform::MediaPicture::kOpenGL
             ? drawThroughFramebuffer(player, picture)
             : drawInSoftware(player, picture);
}

void presentMoviePicture(OpenGLVarizevu& renderer) { platform::swapWindowBuffers(renderer.window); }

void leaveMoviePictures() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

void releaseMoviePicture(MoviePicture& picture) {
  if (picture.texture != 0 || picture.framebuffer != 0) deleteFramebuffer(picture);
  picture.memory.reset();
  picture.pixels = nullptr;
  picture.pixelsWidth = 0;
  picture.pixelsHeight = 0;
}

}  // namespace kestrum

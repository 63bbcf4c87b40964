// The renderer on a real GL context under Xvfb: the viewport and default state GL ends up
// with, the extension entry points, the display-mode switches with the failure path, and the
// state guard around foreign drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "engine/engine_state.h"
#include "frame/frame_commands.h"
#include "platform/window.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/renderer_commands.h"
#include "renderer/texture_binding.h"
#include "support/game_child.h"
#include "support/whole_files.h"

namespace kestrum {
namespace {

using namespace kestrum::testing;

std::string glViewportText() {
  GLint box[4] = {};
  glGetIntegerv(GL_VIEWPORT, box);
  std::ostringstream text;
  text << box[0] << " " << box[1] << " " << box[2] << " " << box[3];
  return text.str();
}

void checkViewportAndState() {
  setViewport(10, 20, 100, 50);
  // The screen here is 1024 x 768 and GL counts rows from the bottom, so a box at y 20 that is 50
  // high has its bottom at 768 - 20 - 50 = 698.
  require(glViewportText() == "10 698 100 50", "viewport box: " + glViewportText());
  GLfloat projection[16];
  // GL returns the matrix in column-major order, so index 0 is the x scale, index 5 the y scale
  // and index 13 the y translation.
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  // glOrtho(0, 100, -50, 0, -1, 1): x scale 2/100, y scale 2/50, y offset +1.
  require(projection[0] > 0.0199f && projection[0] < 0.0201f && projection[5] > 0.0399f &&
              projection[5] < 0.0401f && projection[13] > 0.999f,
          "projection with y downward from the top-left");
  // Automatic normals go off; texture-coordinate generation (sphere mapping) stays as it was.
  glEnable(GL_AUTO_NORMAL);
  glEnable(GL_TEXTURE_GEN_S);
  // Zero width and height select the whole 1024 x 768 screen but keep the x offset of 10; with y 0
  // and the full height, the GL bottom is 0.
  setViewport(10, 0, 0, 0);
  require(glViewportText() == "10 0 1024 768", "zero size: " + glViewportText());
  require(!glIsEnabled(GL_AUTO_NORMAL), "automatic normals off");
  require(glIsEnabled(GL_TEXTURE_GEN_S), "texture-coordinate generation left alone");
  glDisable(GL_TEXTURE_GEN_S);
  // Texturing, alpha testing and face culling must be on, and depth, lighting, stencil and
  // dithering off, right after the viewport call.
  require(glIsEnabled(GL_TEXTURE_2D) && glIsEnabled(GL_ALPHA_TEST) && glIsEnabled(GL_CULL_FACE) &&
              !glIsEnabled(GL_DEPTH_TEST) && !glIsEnabled(GL_LIGHTING) &&
              !glIsEnabled(GL_STENCIL_TEST) && !glIsEnabled(GL_DITHER),
          "default state");
  GLfloat reference = 0;
  glGetFloatv(GL_ALPHA_TEST_REF, &reference);
  // The reference comes back as a float, so it is checked within a narrow window rather than for
  // equality.
  require(reference > 0.149f && reference < 0.151f, "alpha reference 0.15");
  GLint stencilBits = 0;
  GLint depthBits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  // The check accepts any depth buffer of at least 16 bits, since the visual may offer more.
  require(stencilBits == 8 && depthBits >= 16, "8 stencil bits, 16 depth bits");
  // These extension functions are pointers held by the renderer; each must be non-null, meaning it
  // was resolved on this context.
  const GLExtensionFunctions& gl = engine.renderer->gl;
  require(gl.activeTexture && gl.multiTexCoord2f && gl.genBuffers && gl.mapBuffer,
          "multitexture and buffer entry points");
  require(gl.createShaderObject && gl.useProgramObject && gl.uniform1i,
          "shader-object entry points");
}

TEST(RendererGui, ViewportDefaultStateAndEntryPoints) {
  // EXPECT_EXIT runs runGame in a child process and passes only on exit code 0; the empty pattern
  // accepts any standard-error output.
  EXPECT_EXIT(runGame("2D", checkViewportAndState), ::testing::ExitedWithCode(0), "");
}

void switchModes() {
  double width = 0;
  double height = 0;
  // setScreen returns 1.0 on success; a zero width and height with the full-screen flag set take
  // the desktop's size.
  require(setScreen(0, 0, 1) == 1.0, "full screen at the desktop's size");
  require(isFullScreen() == 1.0, "full-screen flag");
  require(setScreen(0, 0, 0) == 1.0 && isFullScreen() == 0.0, "back to a window");

  // The display has no 800 x 600 mode: beep, log, a window of that size, result 0.
  require(setScreen(800, 600, 1) == 0.0, "no such full-screen mode");
  require(isFullScreen() == 0.0, "still windowed");
  getScreenSize(width, height);
  // Although full screen was refused, the requested 800 x 600 is still recorded as the screen
  // size.
  require(width == 800 && height == 600, "screen size taken");
  int clientWidth = 0;
  int clientHeight = 0;
  platform::clientSize(engine.windowHandle, &clientWidth, &clientHeight);
  require(clientWidth == 800 && clientHeight == 600, "window of the new size");
  // The whole error log is read, and the line must end in CR LF like every line writeErrorLog
  // writes.
  std::string log = readBytes(errorLogPath());
  require(log.find("No Fullscreen Mode available\r\n") != std::string::npos, "log line: " + log);
}

TEST(RendererGui, FullScreenAndItsFailurePath) {
  // The exclamation beep is a bell character on standard error.
  EXPECT_EXIT(runGame("2D", switchModes), ::testing::ExitedWithCode(0), "\a");
}

// Returns the texture name bound to GL_TEXTURE_2D on whichever unit is currently active.
GLint boundTexture() {
  GLint name = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
  return name;
}

void guardForeignDrawing() {
  OpenGLVarizevu& renderer = *engine.renderer;
  const GLExtensionFunctions& gl = renderer.gl;
  GLuint fontTexture = renderer.textureNames[kFirstFontSlot][0];
  require(fontTexture != 0, "the built-in font has a texture");
  // Binding the font slot first puts it in the renderer's binding cache, so the check at the end
  // can show that the guard dropped that cache.
  bindSlot(renderer, kFirstFontSlot, -1, false);
  GLfloat projectionBefore[16];
  // Snapshot taken before the guard so the projection can be compared element by element after the
  // guard's block closes.
  glGetFloatv(GL_PROJECTION_MATRIX, projectionBefore);
  {
    // What a movie player or a special pass may leave behind.
    GLStateGuard guard(renderer);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor4f(0.5f, 0.25f, 0.125f, 1.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glTranslatef(0.5f, 0.5f, 0.0f);
    // Leaves unit 1 active on purpose; after the block, unit 0 must be active again.
    gl.activeTexture(GL_TEXTURE1_ARB);
  }
  require(!glIsEnabled(GL_BLEND) && !glIsEnabled(GL_DEPTH_TEST), "capabilities restored");
  require(glIsEnabled(GL_ALPHA_TEST) && glIsEnabled(GL_TEXTURE_2D), "texturing restored");
  GLint unit = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &unit);
  require(unit == GL_TEXTURE0_ARB, "unit 0 active again");
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  require(mode == GL_MODELVIEW, "model-view matrix mode again");
  GLfloat projectionAfter[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projectionAfter);
  require(std::equal(projectionBefore, projectionBefore + 16, projectionAfter),
          "projection restored");
  GLfloat textureMatrix[16];
  glMatrixMode(GL_TEXTURE);
  glGetFloatv(GL_TEXTURE_MATRIX, textureMatrix);
  glMatrixMode(GL_MODELVIEW);
  // Element 12 is the x translation, where the 0.5 translation made inside the guard would still
  // show if the texture matrix had not been put back.
  require(textureMatrix[12] == 0.0f, "texture matrix restored");
  // The cache was forgotten: binding the same slot again reaches GL.
  glBindTexture(GL_TEXTURE_2D, 0);
  bindSlot(renderer, kFirstFontSlot, -1, false);
  require(boundTexture() == static_cast<GLint>(fontTexture), "the binding is sent again");
}

TEST(RendererGui, StateGuardRestoresWhatForeignDrawingChanges) {
  EXPECT_EXIT(runGame("2D", guardForeignDrawing), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrum

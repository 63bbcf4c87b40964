// The renderer on a real GL context under Xvfb: the viewport and default state GL ends up
// with, the extension entry points, and the display-mode switches with the failure path.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/engine_state.h"
#include "frame/frame_commands.h"
#include "frame/program_entry.h"
#include "gfx2d_gui_support.h"
#include "platform/error_log.h"
#include "platform/window.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/renderer_commands.h"

namespace kestrum {
namespace {

void require(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "CHECK FAILED: %s\n", what.c_str());
  std::_Exit(97);
}

using gfx2d_test::runGame;

std::string glViewportText() {
  GLint box[4] = {};
  glGetIntegerv(GL_VIEWPORT, box);
  std::ostringstream text;
  text << box[0] << " " << box[1] << " " << box[2] << " " << box[3];
  return text.str();
}

void checkViewportAndState() {
  setViewport(10, 20, 100, 50);
  require(glViewportText() == "10 698 100 50", "viewport box: " + glViewportText());
  GLfloat projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  // glOrtho(0, 100, -50, 0, -1, 1): x scale 2/100, y scale 2/50, y offset +1.
  require(projection[0] > 0.0199f && projection[0] < 0.0201f && projection[5] > 0.0399f &&
              projection[5] < 0.0401f && projection[13] > 0.999f,
          "projection with y downward from the top-left");
  setViewport(10, 0, 0, 0);
  require(glViewportText() == "10 0 1024 768", "zero size: " + glViewportText());
  require(glIsEnabled(GL_TEXTURE_2D) && glIsEnabled(GL_ALPHA_TEST) && glIsEnabled(GL_CULL_FACE) &&
              !glIsEnabled(GL_DEPTH_TEST) && !glIsEnabled(GL_LIGHTING) &&
              !glIsEnabled(GL_STENCIL_TEST) && !glIsEnabled(GL_DITHER),
          "default state");
  GLfloat reference = 0;
  glGetFloatv(GL_ALPHA_TEST_REF, &reference);
  require(reference > 0.149f && reference < 0.151f, "alpha reference 0.15");
  GLint stencilBits = 0;
  GLint depthBits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  require(stencilBits == 8 && depthBits >= 16, "8 stencil bits, 16 depth bits");
  const GLExtensionFunctions& gl = engine.renderer->gl;
  require(gl.activeTexture && gl.multiTexCoord2f && gl.genBuffers && gl.mapBuffer,
          "multitexture and buffer entry points");
  require(gl.createShaderObject && gl.useProgramObject && gl.uniform1i,
          "shader-object entry points");
}

TEST(RendererGui, ViewportDefaultStateAndEntryPoints) {
  EXPECT_EXIT(runGame(checkViewportAndState), ::testing::ExitedWithCode(0), "");
}

void switchModes() {
  double width = 0;
  double height = 0;
  require(setScreen(0, 0, 1) == 1.0, "full screen at the desktop's size");
  require(isFullScreen() == 1.0, "full-screen flag");
  require(setScreen(0, 0, 0) == 1.0 && isFullScreen() == 0.0, "back to a window");

  // The display has no 800 x 600 mode: beep, log, a window of that size, result 0.
  require(setScreen(800, 600, 1) == 0.0, "no such full-screen mode");
  require(isFullScreen() == 0.0, "still windowed");
  getScreenSize(width, height);
  require(width == 800 && height == 600, "screen size taken");
  int clientWidth = 0;
  int clientHeight = 0;
  platform::clientSize(engine.windowHandle, &clientWidth, &clientHeight);
  require(clientWidth == 800 && clientHeight == 600, "window of the new size");
  std::ifstream log(platform::errorLogPath(), std::ios::binary);
  std::stringstream all;
  all << log.rdbuf();
  require(all.str().find("No Fullscreen Mode available\r\n") != std::string::npos,
          "log line: " + all.str());
}

TEST(RendererGui, FullScreenAndItsFailurePath) {
  // The exclamation beep is a bell character on standard error.
  EXPECT_EXIT(runGame(switchModes), ::testing::ExitedWithCode(0), "\a");
}

}  // namespace
}  // namespace kestrum

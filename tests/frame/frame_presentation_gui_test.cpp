// presentFrame on a real window: frames are limited to the frame rate (never faster), every
// frame starts on a cleared back buffer, and the frame timer reads one frame's duration.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine_state.h"
#include "frame/frame_commands.h"
#include "frame/frame_presentation.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx3d/gfx3d_commands.h"
#include "platform/gl.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/renderer_commands.h"
#include "support/game_child.h"
#include "support/pictures.h"
#include "support/whole_files.h"
#include "support/x11_client.h"

namespace kestrum {
namespace {

using testing::require;

void limitedFrames() {
  // The first presentation may end at any point of its slot, so the clock starts behind it:
  // from there, 30 presentations at 60 per second end no earlier than 30 slot boundaries on,
  // which is more than 29 whole intervals however late the first one returned.
  presentFrame();
  double start = currentTimeMs();
  for (int frame = 0; frame < 30; ++frame) presentFrame();
  double spent = currentTimeMs() - start;
  require(spent >= 29.0 * 1000.0 / 60.0, "30 frames in " + std::to_string(spent) + " ms");
  double frameTime = getFrameTime();
  require(frameTime >= 16.0, "frame time " + std::to_string(frameTime));

  // Rate 0: 2 ms slots.
  setFrameRate(0);
  presentFrame();
  start = currentTimeMs();
  for (int frame = 0; frame < 50; ++frame) presentFrame();
  spent = currentTimeMs() - start;
  require(spent >= 49.0 * 2.0, "50 frames at rate 0 in " + std::to_string(spent) + " ms");
}

TEST(PresentGui, FramesAreHeldToTheFrameRate) {
  EXPECT_EXIT(testing::runGame("Frames", limitedFrames), ::testing::ExitedWithCode(0), "");
}

void clearedAfterPresent() {
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  unsigned char pixel[4] = {};
  glReadBuffer(GL_BACK);
  glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  require(pixel[0] == 255 && pixel[1] == 0, "drawn red before the presentation");
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);  // the clear colour every frame's state has
  presentFrame();
  glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  require(pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0, "the next frame starts black");
  require(engine.renderer->drawingAlpha == 1.0f && !glIsEnabled(GL_BLEND), "start-of-frame state");
}

TEST(PresentGui, EveryFrameStartsOnAClearedBuffer) {
  EXPECT_EXIT(testing::runGame("Frames", clearedAfterPresent), ::testing::ExitedWithCode(0), "");
}

// The frame's resets run before the persistent background is drawn: a shader the game left on
// must not paint the next frame's background.
void backgroundWithoutTheLastShader() {
  std::string fragment = testing::scratchPath("red.frag");
  testing::writeBytes(fragment, "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n");
  require(createShader(1, BasicString(""), BasicString(fragment.c_str())) == 1.0, "red shader");
  testing::writeBmp(testing::scratchPath("white.bmp"), testing::filledPicture(64, 64, 0xFFFFFF));
  require(loadBackgroundImage(BasicString(testing::scratchPath("white.bmp").c_str())) == 1.0,
          "background");
  useShader(1);
  presentFrame();
  require(testing::pixelAt(10, 10) == 0xFFFFFF,
          "background drawn without the shader: " + testing::hex(testing::pixelAt(10, 10)));
}

TEST(FramePresentationGui, TheBackgroundIsDrawnWithoutTheLastFramesShader) {
  EXPECT_EXIT(testing::runGame("Frames", backgroundWithoutTheLastShader),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrum

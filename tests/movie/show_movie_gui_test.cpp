// showMovie in the real window under Xvfb, watched from outside while it holds the frame loop:
// the picture fitted, centred and the right way up (through mpv's GL renderer, and in
// software where GL is too old); ended by a key or a click, looped until one, played to its
// end without; a held button let go first; sound-only files leave the window alone; missing
// and bad files answer 3 at once; the game's GL state and picture are the same after a movie;
// and a window closed during a movie ends the program cleanly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "core/basic_string.h"
#include "engine/engine_state.h"
#include "frame/frame_commands.h"
#include "frame/window_procedure.h"
#include "gfx2d/gfx2d_commands.h"
#include "movie/movie_commands.h"
#include "movie/movie_lifecycle.h"
#include "movie/movie_picture.h"
#include "movie_media_support.h"
#include "support/game_child.h"
#include "support/pictures.h"
#include "support/x11_client.h"
#include "window_grab_gui_support.h"

namespace kestrum {
namespace {

using testing::Later;
using testing::Picture;
using testing::require;

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0x0000FF;  // colour numbers: red + green * 256 + blue * 65536
constexpr uint32_t kBlue = 0xFF0000;
// Decoded colours come back within a few steps of the encoded ones.
constexpr int kDecodeTolerance = 24;

BasicString fixture(const char* name) { return BasicString(testing::movieFixture(name).c_str()); }

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// The window focused, so that keys and clicks reach it.
void startMovies() {
  testing::focusWindow(testing::mainWindowId());
  testing::pumpFor(100);
}

// The 640 x 360 movie in the 1024 x 768 window: 1024 x 576 from row 96, black above and below,
// red over blue.
void requireFittedRedOverBlue(const Picture& shown) {
  require(shown.width == 1024 && shown.height == 768, "the whole client area was read");
  require(testing::rowIs(shown, 95, 0, 1024, kBlack, 0), "row 95 is black");
  require(testing::rowIs(shown, 672, 0, 1024, kBlack, 0), "row 672 is black");
  require(testing::rowIs(shown, 0, 0, 1024, kBlack, 0), "row 0 is black");
  require(testing::rowIs(shown, 767, 0, 1024, kBlack, 0), "row 767 is black");
  for (int row : {96, 200, 370}) {
    require(testing::rowIs(shown, row, 0, 1024, kRed, kDecodeTolerance),
            "row " + std::to_string(row) + " red, " + testing::hex(shown.colourAt(512, row)));
  }
  for (int row : {400, 550, 671}) {
    require(testing::rowIs(shown, row, 0, 1024, kBlue, kDecodeTolerance),
            "row " + std::to_string(row) + " blue, " + testing::hex(shown.colourAt(512, row)));
  }
}

void showFittedPicture() {
  startMovies();
  uint64_t window = testing::mainWindowId();
  Picture shown;
  Later later(700.0, [&] {
    shown = testing::grabWindow(window);
    testing::tapKey("b");
  });
  double result = showMovie(fixture("red_over_blue.mpg"), 1.0);
  later.join();
  require(result == 0.0, "showMovie answers 0");
  requireFittedRedOverBlue(shown);
}

// What the player might print: sound-card probing, hardware decoders, its own log.
const auto kNoPlayerNoise =
    ::testing::Not(::testing::ContainsRegex("ALSA|libcuda|pw\\.conf|\\[(ffmpeg|vo|ao|cplayer)"));

TEST(ShowMovieGui, PictureIsFittedCentredOnBlackAndTheRightWayUp) {
  EXPECT_EXIT(testing::runGame("Movie", showFittedPicture), ::testing::ExitedWithCode(0),
              kNoPlayerNoise);
}

void showFittedPictureInSoftware() {
  require(pictureWayForContext() == platform::MediaPicture::kSoftware,
          "movies are drawn in software");
  showFittedPicture();
}

TEST(ShowMovieGui, WithoutFramebufferObjectsThePictureIsDrawnInSoftwareAtTheSamePlace) {
  // GL 2.1 without framebuffer objects: mpv's GL renderer could draw, but not into a picture
  // of the fitted size; below 2.1 it cannot draw at all. Both take the software way.
  ::setenv("MESA_GL_VERSION_OVERRIDE", "2.1", 1);
  ::setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_framebuffer_object", 1);
  EXPECT_EXIT(testing::runGame("Movie", showFittedPictureInSoftware), ::testing::ExitedWithCode(0),
              "");
  ::unsetenv("MESA_GL_VERSION_OVERRIDE");
  ::unsetenv("MESA_EXTENSION_OVERRIDE");
}

void endByKeyOrClick() {
  startMovies();
  struct Press {
    const char* name;
    void (*make)();
  };
  const Press presses[] = {{"key", [] { testing::tapKey("b"); }}, {"click", testing::clickLeft}};
  for (const Press& press : presses) {
    Later later(500.0, press.make);
    auto start = std::chrono::steady_clock::now();
    double result = showMovie(fixture("red_over_blue.mpg"), 1.0);
    double ms = msSince(start);
    later.join();
    // Looped, the movie never ends by itself: only the press can have ended it.
    require(result == 0.0, std::string(press.name) + ": showMovie answers 0");
    require(ms >= 500.0 && ms < 5000.0,
            std::string(press.name) + " ended it after " + std::to_string(ms) + " ms");
    testing::pumpFor(200);
  }
}

TEST(ShowMovieGui, AKeyOrAClickEndsIt) {
  EXPECT_EXIT(testing::runGame("Movie", endByKeyOrClick), ::testing::ExitedWithCode(0), "");
}

void loopPastTheEnd() {
  startMovies();
  uint64_t window = testing::mainWindowId();
  Picture shown;
  const double pressMs = 1000.0 * testing::kRedOverBlueSeconds * 1.8;
  Later later(pressMs, [&] {
    shown = testing::grabWindow(window);
    testing::tapKey("b");
  });
  auto start = std::chrono::steady_clock::now();
  double result = showMovie(fixture("red_over_blue.mpg"), 1.0);
  double ms = msSince(start);
  later.join();
  require(result == 0.0, "showMovie answers 0");
  require(ms >= pressMs, "the looped movie played on past its end, " + std::to_string(ms));
  require(testing::rowIs(shown, 200, 0, 1024, kRed, kDecodeTolerance),
          "the picture is still shown on the second round");
}

TEST(ShowMovieGui, LoopPlaysOnPastTheEndUntilAKey) {
  EXPECT_EXIT(testing::runGame("Movie", loopPastTheEnd), ::testing::ExitedWithCode(0), "");
}

void playToTheEndPastAHeldButton() {
  startMovies();
  // The button is held when the movie starts and let go meanwhile: that neither ends the
  // movie nor keeps it from starting.
  testing::runCommand("xdotool mousemove 500 400 mousedown 1");
  Later later(400.0, [] { testing::runCommand("xdotool mouseup 1"); });
  auto start = std::chrono::steady_clock::now();
  playMovie(fixture("red_over_blue.mpg"));
  double ms = msSince(start);
  later.join();
  require(ms >= 1000.0 * testing::kRedOverBlueSeconds * 0.8 && ms < 8000.0,
          "played to its end once, " + std::to_string(ms) + " ms");
}

TEST(ShowMovieGui, WithoutLoopItEndsAtTheEndAfterAHeldButtonIsLetGo) {
  EXPECT_EXIT(testing::runGame("Movie", playToTheEndPastAHeldButton), ::testing::ExitedWithCode(0),
              "");
}

void soundOnlyLeavesTheWindowAlone() {
  startMovies();
  uint64_t window = testing::mainWindowId();
  drawRect(100, 100, 300, 200, 0x00FF00);
  presentFrame();
  testing::pumpFor(100);
  Picture before = testing::grabWindow(window);
  Picture during;
  Later later(500.0, [&] { during = testing::grabWindow(window); });
  auto start = std::chrono::steady_clock::now();
  double result = showMovie(fixture("tone.mp3"), 0.0);
  double ms = msSince(start);
  later.join();
  require(result == 0.0, "a sound-only file plays");
  require(ms >= 800.0 && ms < 8000.0, "played to its end, " + std::to_string(ms) + " ms");
  require(
      testing::comparePictures(during, before).same(),
      "the window kept the game's picture: " + testing::comparePictures(during, before).describe());
}

TEST(ShowMovieGui, ASoundOnlyFilePlaysToItsEndWithNoPicture) {
  EXPECT_EXIT(testing::runGame("Movie", soundOnlyLeavesTheWindowAlone),
              ::testing::ExitedWithCode(0), "");
}

void missingAndBadFilesAnswerAtOnce() {
  startMovies();
  auto start = std::chrono::steady_clock::now();
  require(showMovie(BasicString("no_such_movie.mpg"), 0.0) == 3.0, "a missing file gives 3");
  require(msSince(start) < 100.0, "at once");
  for (const testing::BadMedia& bad : testing::writeBadMedia()) {
    BasicString name(bad.path.c_str());
    start = std::chrono::steady_clock::now();
    require(showMovie(name, 1.0) == 3.0, std::string(bad.what) + ": showMovie gives 3");
    require(msSince(start) < 1000.0, std::string(bad.what) + ": answered within a second");
  }
}

TEST(ShowMovieGui, MissingAndBadFilesAnswer3WithinASecond) {
  EXPECT_EXIT(testing::runGame("Movie", missingAndBadFilesAnswerAtOnce),
              ::testing::ExitedWithCode(0), "");
}

// The GL state a game relies on, as numbers: capabilities, functions, matrices, bindings.
std::vector<double> glStateSnapshot() {
  std::vector<double> state;
  for (GLenum capability :
       {GL_DEPTH_TEST, GL_BLEND, GL_ALPHA_TEST, GL_TEXTURE_2D, GL_CULL_FACE, GL_SCISSOR_TEST,
        GL_STENCIL_TEST, GL_LIGHTING, GL_FOG, GL_DITHER, GL_COLOR_LOGIC_OP}) {
    state.push_back(glIsEnabled(capability));
  }
  auto integers = [&](GLenum name, int count) {
    GLint values[16] = {};
    glGetIntegerv(name, values);
    state.insert(state.end(), values, values + count);
  };
  auto floats = [&](GLenum name, int count) {
    GLfloat values[16] = {};
    glGetFloatv(name, values);
    state.insert(state.end(), values, values + count);
  };
  for (GLenum name :
       {GL_BLEND_SRC, GL_BLEND_DST, GL_DEPTH_FUNC, GL_ALPHA_TEST_FUNC, GL_MATRIX_MODE,
        GL_ACTIVE_TEXTURE, GL_TEXTURE_BINDING_2D, GL_CURRENT_PROGRAM, GL_FRAMEBUFFER_BINDING,
        GL_READ_FRAMEBUFFER_BINDING, GL_VERTEX_ARRAY_BINDING, GL_ARRAY_BUFFER_BINDING,
        GL_PIXEL_UNPACK_BUFFER_BINDING, GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH,
        GL_PACK_ALIGNMENT, GL_DRAW_BUFFER, GL_READ_BUFFER, GL_DEPTH_WRITEMASK}) {
    integers(name, 1);
  }
  integers(GL_VIEWPORT, 4);
  integers(GL_SCISSOR_BOX, 4);
  integers(GL_COLOR_WRITEMASK, 4);
  integers(GL_POLYGON_MODE, 2);
  floats(GL_CURRENT_COLOR, 4);
  floats(GL_COLOR_CLEAR_VALUE, 4);
  floats(GL_ALPHA_TEST_REF, 1);
  floats(GL_ZOOM_Y, 1);
  floats(GL_PROJECTION_MATRIX, 16);
  floats(GL_MODELVIEW_MATRIX, 16);
  floats(GL_TEXTURE_MATRIX, 16);
  return state;
}

// A 2D frame with the depth test and blending on: filled and outlined shapes, half-transparent
// ones over them, and text from the font's texture.
void drawKnownFrame() {
  glEnable(GL_DEPTH_TEST);
  setAlphaMode(0.0);
  drawRect(20, 20, 400, 300, 0x3366CC);
  setAlphaMode(-0.5);
  drawRect(200, 150, 700, 500, 0x00CCFF);
  drawLine(0, 0, 1023, 767, 0xFFFFFF);
  drawText(BasicString("The same frame before and after"), 50, 600);
}

void stateAndPictureSurviveAMovie() {
  startMovies();
  uint64_t window = testing::mainWindowId();
  drawKnownFrame();
  Picture before = testing::readBackBuffer(0, 0, 1024, 768);
  std::vector<double> stateBefore = glStateSnapshot();
  require(glIsEnabled(GL_DEPTH_TEST) && glIsEnabled(GL_BLEND), "depth test and blending on");

  Picture shown;
  Later later(700.0, [&] {
    shown = testing::grabWindow(window);
    testing::tapKey("b");
  });
  require(showMovie(fixture("red_over_blue.mpg"), 1.0) == 0.0, "the movie played");
  later.join();
  // With the game's depth test left on for it, the movie would come out black.
  requireFittedRedOverBlue(shown);
  require(glGetError() == GL_NO_ERROR, "the movie left no GL error");
  std::vector<double> stateAfter = glStateSnapshot();
  for (size_t i = 0; i < stateBefore.size(); ++i) {
    require(stateAfter[i] == stateBefore[i], "GL state value " + std::to_string(i) + " was " +
                                                 std::to_string(stateBefore[i]) + ", is " +
                                                 std::to_string(stateAfter[i]));
  }

  drawKnownFrame();
  Picture after = testing::readBackBuffer(0, 0, 1024, 768);
  testing::PictureDifference difference = testing::comparePictures(after, before);
  require(difference.same(), "the same frame: " + difference.describe());
}

TEST(ShowMovieGui, TheGamesGLStateAndFrameAreTheSameAfterAMovie) {
  EXPECT_EXIT(testing::runGame("Movie", stateAndPictureSurviveAMovie), ::testing::ExitedWithCode(0),
              "");
}

// Start-up handed showMovie the window's pump: closing the window ends the program through the
// stop, which closes the movie before the renderer goes.
void closeTheWindowDuringAMovie() {
  startMovies();
  uint64_t window = testing::mainWindowId();
  Later later(700.0, [window] { testing::sendDeleteWindow(window); });
  showMovie(fixture("red_over_blue.mpg"), 1.0);
  require(false, "showMovie returned after the window was closed");
}

TEST(ShowMovieGui, ClosingTheWindowDuringAMovieEndsTheProgramCleanly) {
  EXPECT_EXIT(testing::runGame("Movie", closeTheWindowDuringAMovie), ::testing::ExitedWithCode(0),
              "");
}

}  // namespace
}  // namespace kestrum

// Background media in a running game: they hold at their end until the next presented frame
// seeks them back to the start, and play on from there; a new piece replaces the old one, a
// stop closes it; names that cannot be found or played answer non-zero at once.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/basic_string.h"
#include "engine/engine_state.h"
#include "frame/frame_commands.h"
#include "frame/window_procedure.h"
#include "movie/movie_commands.h"
#include "movie/movie_lifecycle.h"
#include "movie/movie_window.h"
#include "movie_media_support.h"
#include "platform/media_player.h"
#include "support/game_child.h"

namespace kestrum {
namespace {

using testing::require;

BasicString fixture(const char* name) { return BasicString(testing::movieFixture(name).c_str()); }

const platform::MediaStatus& backgroundStatus() {
  platform::pollMediaPlayer(engine.movieWindow->player);
  return platform::mediaStatus(engine.movieWindow->player);
}

void restartAtTheFirstFrameAfterTheEnd() {
  require(playBackgroundMedia(fixture("tone.mp3")) == 0.0, "the music plays");
  require(engine.movieWindow != nullptr, "as the background media");
  require(testing::pumpUntil([] { return backgroundStatus().ended; }, 4000.0),
          "the music reached its end");
  // No frame presented: it holds there.
  testing::pumpFor(300);
  require(backgroundStatus().ended, "it holds at its end while no frame is presented");

  presentFrame();  // restarts the ended media
  require(testing::pumpUntil(
              [] {
                const platform::MediaStatus& status = backgroundStatus();
                return !status.ended && status.position > 0.0 && status.position < 0.3;
              },
              500.0),
          "the first frame after the end sought it back near 0");
  require(testing::pumpUntil([] { return backgroundStatus().position > 0.5; }, 2000.0),
          "and it plays on from there");
  require(!backgroundStatus().failed, "without a failure");
  stopBackgroundMedia();
}

TEST(BackgroundMediaGui, RestartNearTheStartAtTheFirstFrameAfterTheEnd) {
  EXPECT_EXIT(testing::runGame("Music", restartAtTheFirstFrameAfterTheEnd),
              ::testing::ExitedWithCode(0), "");
}

void replaceStopAndRefuse() {
  require(playBackgroundMedia(fixture("tone.mp3")) == 0.0, "the first piece plays");
  MovieWindow* first = engine.movieWindow;
  // A movie's sound plays as background media too; its picture is never decoded.
  require(playBackgroundMedia(fixture("red_over_blue.mpg")) == 0.0, "the second piece plays");
  require(engine.movieWindow != nullptr && engine.movieWindow != first, "and replaced the first");
  require(backgroundStatus().pictureWidth == 0, "no picture is decoded");
  stopBackgroundMedia();
  require(engine.movieWindow == nullptr, "stopped and closed");
  stopBackgroundMedia();  // nothing left to stop

  require(playBackgroundMedia(BasicString("no_such_music.mp3")) == 275.0, "not found: 275");
  for (const testing::BadMedia& bad : testing::writeBadMedia()) {
    auto start = std::chrono::steady_clock::now();
    require(playBackgroundMedia(BasicString(bad.path.c_str())) == 296.0,
            std::string(bad.what) + ": cannot play, 296");
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    require(ms < 1000.0, std::string(bad.what) + ": answered within a second");
    require(engine.movieWindow == nullptr, std::string(bad.what) + ": nothing left playing");
  }
  // The stop closes what still plays.
  require(playBackgroundMedia(fixture("tone.mp3")) == 0.0, "music for the stop");
  movie::stop();
  require(engine.movieWindow == nullptr, "the stop closed it");
}

TEST(BackgroundMediaGui, ReplaceStopAndRefuse) {
  EXPECT_EXIT(testing::runGame("Music", replaceStopAndRefuse), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrum

// The media player without a window: sound-only players load, report their length and their
// end, hold there and play again from a seek even after their file is gone; everything that
// is no playable media is refused within a short wait, and nothing is followed out of a
// playlist. Runs with SDL_AUDIODRIVER=dummy, so the player's sound goes nowhere at the same pace.
#include "platform/media_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "movie_media_support.h"
#include "support/temporary_folder.h"
#include "support/whole_files.h"

namespace kestrum {
namespace {

using platform::MediaPlayer;
using platform::MediaStatus;

class MediaPlayerTest : public testing::TemporaryFolderTest {
 protected:
  void TearDown() override {
    platform::destroyMediaPlayer(player);
    TemporaryFolderTest::TearDown();
  }

  MediaPlayer* soundPlayer() {
    player = platform::createMediaPlayer(platform::MediaPlayerSettings{});
    return player;
  }

  // Polls until done() or timeoutMs; false on time-out.
  template <typename Done>
  bool pollUntil(Done done, double timeoutMs) {
    auto end = std::chrono::steady_clock::now() +
               std::chrono::microseconds(static_cast<long long>(timeoutMs * 1000.0));
    while (std::chrono::steady_clock::now() < end) {
      platform::waitForMediaActivity(player, 10.0);
      platform::pollMediaPlayer(player);
      if (done(platform::mediaStatus(player))) return true;
    }
    return false;
  }

  MediaPlayer* player = nullptr;
};

TEST_F(MediaPlayerTest, SoundPlaysToItsEndHoldsAndPlaysAgainFromASeek) {
  // A copy that is deleted once it plays: playing again must not need the file.
  std::filesystem::path copy = folder / "tone.mp3";
  std::filesystem::copy_file(testing::movieFixture("tone.mp3"), copy);
  ASSERT_NE(soundPlayer(), nullptr);
  EXPECT_EQ(platform::mediaPicture(player), platform::MediaPicture::kNone);
  ASSERT_TRUE(platform::startMediaFile(player, copy.c_str()));
  ASSERT_TRUE(platform::waitForMediaStart(player, 2000.0));
  std::filesystem::remove(copy);

  ASSERT_TRUE(pollUntil([](const MediaStatus& s) { return s.duration > 0.0; }, 1000.0));
  EXPECT_NEAR(platform::mediaStatus(player).duration, 1.04, 0.1);
  EXPECT_EQ(platform::mediaStatus(player).pictureWidth, 0);
  ASSERT_TRUE(pollUntil([](const MediaStatus& s) { return s.ended; }, 3000.0));
  // It holds at the end rather than unloading or starting over by itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  platform::pollMediaPlayer(player);
  EXPECT_TRUE(platform::mediaStatus(player).ended);
  EXPECT_FALSE(platform::mediaStatus(player).failed);
  EXPECT_GT(platform::mediaStatus(player).position, 0.9);

  platform::restartMedia(player);
  EXPECT_FALSE(platform::mediaStatus(player).ended);
  ASSERT_TRUE(
      pollUntil([](const MediaStatus& s) { return s.position > 0.0 && s.position < 0.5; }, 1000.0));
  ASSERT_TRUE(pollUntil([](const MediaStatus& s) { return s.position > 0.4; }, 2000.0));
  EXPECT_FALSE(platform::mediaStatus(player).failed);
}

TEST_F(MediaPlayerTest, WhatIsNoPlayableMediaIsRefusedWithinAShortWait) {
  for (const testing::BadMedia& bad : testing::writeBadMedia()) {
    SCOPED_TRACE(bad.what);
    ASSERT_NE(soundPlayer(), nullptr);
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(platform::startMediaFile(player, bad.path.c_str()));
    EXPECT_FALSE(platform::waitForMediaStart(player, 2000.0));
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(ms, 1000.0);
    EXPECT_TRUE(platform::mediaStatus(player).failed);
    // Nothing starts later either: no entry of a playlist is loaded after the refusal.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    platform::pollMediaPlayer(player);
    EXPECT_FALSE(platform::mediaStatus(player).loaded);
    platform::destroyMediaPlayer(player);
    player = nullptr;
  }
}

TEST_F(MediaPlayerTest, AMissingFileOrNoNameIsRefused) {
  ASSERT_NE(soundPlayer(), nullptr);
  EXPECT_FALSE(platform::startMediaFile(player, ""));
  ASSERT_TRUE(platform::startMediaFile(player, (folder / "absent.mp3").c_str()));
  EXPECT_FALSE(platform::waitForMediaStart(player, 2000.0));
  EXPECT_TRUE(platform::mediaStatus(player).failed);
}

}  // namespace
}  // namespace kestrum

// The keyboard and mouse watch fed by a replay, without a window: replayed keys latch and type
// as live ones do, motion adds up and saturates instead of overflowing (a file may hold any
// number of the largest steps), and what a replay held down is let go when it ends.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/input_devices.h"
#include "platform/input_door.h"
#include "support/temporary_folder.h"
#include "support/whole_files.h"

namespace kestrum::platform {
namespace {

class InputWatch : public testing::TemporaryFolderTest {
 protected:
  void SetUp() override {
    TemporaryFolderTest::SetUp();
    resetInputSession();
    startWatchingInput();
  }
  void TearDown() override {
    stopWatchingInput();
    resetInputSession();
    TemporaryFolderTest::TearDown();
  }
  void replay(const std::string& text) {
    std::string path = (folder / "play.rec").string();
    testing::writeBytes(path, text);
    std::string reason;
    ASSERT_TRUE(startInputReplay(path.c_str(), 1024, 768, &reason)) << reason;
  }
  bool keyDown(int code) {
    uint8_t state[kScanCodeCount];
    refreshInputEvents();
    latchKeyboard(state);
    return state[code] != 0;
  }
};

TEST_F(InputWatch, ReplayedMotionAddsUpAndSaturates) {
  std::string text = "kestrum-input 1 1024 768\n";
  for (int i = 0; i < 3000; ++i) text += "1 0 motion 1000000 -1000000\n1 0 wheel 1000000\n";
  replay(text);
  refreshInputEvents();
  int dx = 0;
  int dy = 0;
  int wheel = 0;
  takeMouseMotion(&dx, &dy, &wheel);
  EXPECT_EQ(dx, INT_MAX);
  EXPECT_EQ(dy, INT_MIN);
  EXPECT_EQ(wheel, INT_MAX);
  takeMouseMotion(&dx, &dy, &wheel);
  EXPECT_EQ(dx, 0) << "taken once";
}

TEST_F(InputWatch, ReplayedKeysLatchTypeAndAreLetGoWhenTheReplayEnds) {
  replay("kestrum-input 1 1024 768\n1 0 key-down 42\n1 0 key-down 30\n1 0 text 65\n");
  EXPECT_TRUE(keyDown(30));
  EXPECT_TRUE(keyDown(42));
  EXPECT_EQ(typedCharacter(30), 'A');
  EXPECT_TRUE(replayingInput());
  countPresentedFrame();
  EXPECT_FALSE(replayingInput());
  EXPECT_FALSE(keyDown(30)) << "no device will ever release what the replay held";
  EXPECT_FALSE(keyDown(42));
}

}  // namespace
}  // namespace kestrum::platform

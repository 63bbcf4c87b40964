// The input door without a window: a replay hands each event over at its stamp and kind of
// moment, and gives the game back to the devices when it has run out; a recording stamps what
// passes and notes only changes; a recording never overwrites the replay it is fed from; files
// that cannot be replayed are refused with the reason; and a (virtual) joystick's readings come
// back from a recording without the stick.
#include "platform/input_door.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/input_devices.h"
#include "support/temporary_folder.h"
#include "support/whole_files.h"

namespace kestrum::platform {
namespace {

// Each test gets its own folder from TemporaryFolderTest, which must exist before anything is
// written there. It also starts from a reset input session, so a replay or recording left running
// by one test cannot stamp or feed the next.
class InputDoor : public testing::TemporaryFolderTest {
 protected:
  void SetUp() override {
    TemporaryFolderTest::SetUp();
    resetInputSession();
  }
  void TearDown() override {
    // The session is reset before the base TearDown removes the folder that its replay or
    // recording file lives in.
    resetInputSession();
    TemporaryFolderTest::TearDown();
  }
  // Writes the text under that name in the test folder and returns the full path as a string,
  // ready to pass on with c_str().
  std::string file(const std::string& name, const std::string& text) {
    std::string path = (folder / name).string();
    testing::writeBytes(path, text);
    return path;
  }
  // Starts a replay of the text at a 1024 x 768 screen, which is the size the headers below
  // declare. A refusal prints the door's reason. The ASSERT only leaves this helper, so the
  // calling test goes on.
  void replay(const std::string& text) {
    std::string reason;
    ASSERT_TRUE(startInputReplay(file("play.rec", text).c_str(), 1024, 768, &reason)) << reason;
  }
};

// Builds an event the way a device hands it in: only the kind and the first two values are set,
// and no frame or read stamp.
RecordedEvent liveEvent(RecordedKind kind, int32_t a = 0, int32_t b = 0) {
  RecordedEvent event;
  event.kind = kind;
  event.values[0] = a;
  event.values[1] = b;
  return event;
}

// Each line is frame, read, kind, values. The header's seed 9 comes back through replayedRunSeed.
// An event is due once the frame and the number of reads counted in it reach its stamp.
TEST_F(InputDoor, ReplayHandsEachEventOverAtItsStampAndMoment) {
  replay(
      "kestrum-input 1 1024 768 seed 9\n"
      "1 0 key-down 30\n"
      "1 2 text 97\n"
      "1 3 pointer 10 20\n"
      "1 3 focus-lost\n"
      "2 0 focus-gained\n"
      "2 1 motion 5 -5\n"
      "2 4 end\n");
  uint32_t seed = 0;
  ASSERT_TRUE(replayedRunSeed(&seed));
  EXPECT_EQ(seed, 9u);
  EXPECT_TRUE(replayingInput());

  RecordedEvent event;
  RecordedKind kind;
  // The key-down is stamped frame 1 read 0, so it is due before any read is counted.
  ASSERT_TRUE(nextDueDeviceEvent(&event));
  EXPECT_EQ(event.kind, RecordedKind::kKeyDown);
  EXPECT_FALSE(nextDueDeviceEvent(&event)) << "the text arrived after two reads";
  // Two counted reads bring frame 1 to read 2, the stamp of the text event.
  countInputRead();
  countInputRead();
  ASSERT_TRUE(nextDueDeviceEvent(&event));
  EXPECT_EQ(event.kind, RecordedKind::kText);
  EXPECT_EQ(event.values[0], 97);

  // Focus changes come through nextDueWindowEvent, not the device queue. Focus-lost is stamped
  // read 3, so at read 2 it is not yet due.
  EXPECT_FALSE(nextDueWindowEvent(&kind)) << "the focus went at the third read";
  countInputRead();
  ASSERT_TRUE(nextDueWindowEvent(&kind));
  EXPECT_EQ(kind, RecordedKind::kFocusLost);
  EXPECT_FALSE(nextDueWindowEvent(&kind)) << "it came back in the next frame";
  int x = 0;
  int y = 0;
  // The pointer line at frame 1 read 3 has been passed, so the replayed position is 10, 20.
  ASSERT_TRUE(replayedPointer(&x, &y));
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);

  // Presenting a frame moves the replay to frame 2 and starts the read count again at 0.
  countPresentedFrame();
  EXPECT_EQ(frameBeingDrawn(), 2u);
  ASSERT_TRUE(nextDueWindowEvent(&kind));
  EXPECT_EQ(kind, RecordedKind::kFocusGained);
  EXPECT_FALSE(nextDueDeviceEvent(&event)) << "reads count from 0 in each frame";
  countInputRead();
  ASSERT_TRUE(nextDueDeviceEvent(&event));
  EXPECT_EQ(event.kind, RecordedKind::kMotion);

  // Everything is handed over, but the recorded run went on to read 4 of frame 2.
  countInputRead();
  // Reads 2 and 3 of frame 2 find nothing left, yet the end line at read 4 is not reached, so the
  // replay still holds the input.
  countInputRead();
  EXPECT_FALSE(nextDueDeviceEvent(&event));
  EXPECT_TRUE(replayingInput());
  EXPECT_FALSE(takeReplayFinished());
  // The fourth read reaches the end line's stamp. The replay stops, and takeReplayFinished reports
  // it exactly once.
  countInputRead();
  EXPECT_FALSE(nextDueDeviceEvent(&event));
  EXPECT_FALSE(replayingInput()) << "the game goes on with the devices";
  EXPECT_TRUE(takeReplayFinished());
  EXPECT_FALSE(takeReplayFinished()) << "told once";
  // With the replay over, live devices are listened to again and no replayed pointer is offered.
  RecordedEvent live = liveEvent(RecordedKind::kKeyDown, 2);
  std::string store;
  EXPECT_TRUE(admitLiveDeviceEvent(&live, &store));
  EXPECT_FALSE(replayedPointer(&x, &y));
}

// A header with the word taps makes the file the only source of tap ends. takeReplayedTapEnds
// returns true and sets only the ends due at the current read: key 30 at read 1, then button 1 at
// read 2, each handed over once.
TEST_F(InputDoor, TapsEndWhereTheFileSaysOnlyWhenItRecordsThem) {
  // Three button entries cover the button numbers 0 to 2 that the recorded form accepts.
  bool keys[kScanCodeCount];
  bool buttons[3];
  replay("kestrum-input 1 1024 768 taps\n1 1 key-tap-end 30\n1 2 button-tap-end 1\n9 0 end\n");
  // At read 0 no end is due, but the call still returns true because the file records taps.
  EXPECT_TRUE(takeReplayedTapEnds(keys, buttons)) << "the latch keeps no time of its own";
  EXPECT_FALSE(keys[30]);
  countInputRead();
  EXPECT_TRUE(takeReplayedTapEnds(keys, buttons));
  EXPECT_TRUE(keys[30]);
  EXPECT_FALSE(buttons[1]);
  countInputRead();
  EXPECT_TRUE(takeReplayedTapEnds(keys, buttons));
  EXPECT_FALSE(keys[30]) << "handed over once";
  EXPECT_TRUE(buttons[1]);

  // Written by hand, without the word taps: the clock ends taps, as with the devices.
  resetInputSession();
  replay("kestrum-input 1 1024 768\n1 0 key-down 30\n1 0 key-up 30\n");
  // Without taps in the header the call returns false, and tap ends fall back to the clock.
  EXPECT_FALSE(takeReplayedTapEnds(keys, buttons));
}

// While a replay runs, live keys and focus changes are refused. Close and quit still pass, so the
// window can be shut during a replay.
TEST_F(InputDoor, WhileReplayingTheDevicesAreNotListenedToButCloseAndQuitPass) {
  replay("kestrum-input 1 1024 768\n5 0 key-down 30\n");
  RecordedEvent live = liveEvent(RecordedKind::kKeyDown, 44);
  std::string store;
  EXPECT_FALSE(admitLiveDeviceEvent(&live, &store));
  EXPECT_FALSE(admitLiveWindowEvent(RecordedKind::kFocusLost));
  EXPECT_FALSE(admitLiveWindowEvent(RecordedKind::kFocusGained));
  EXPECT_TRUE(admitLiveWindowEvent(RecordedKind::kClose));
  EXPECT_TRUE(admitLiveWindowEvent(RecordedKind::kQuit));
  // Without an end line the replay ends with the frame of its last event, which the game
  // still sees.
  for (int frame = 1; frame < 5; ++frame) countPresentedFrame();
  // Four presented frames bring the replay to frame 5, where the key-down is due at read 0.
  RecordedEvent event;
  ASSERT_TRUE(nextDueDeviceEvent(&event));
  EXPECT_FALSE(nextDueDeviceEvent(&event));
  countInputRead();
  EXPECT_FALSE(nextDueDeviceEvent(&event));
  EXPECT_TRUE(replayingInput());
  // Presenting frame 5, the frame of the last event, ends a replay that has no end line.
  countPresentedFrame();
  EXPECT_FALSE(replayingInput());
}

// Every line is stamped with the frame and read count at the moment the event passes. Seed 77 goes
// into the header, and taps is written because a recording writes its own tap ends.
TEST_F(InputDoor, RecordingStampsWhatPassesAndNotesOnlyChanges) {
  std::string path = (folder / "run.rec").string();
  std::string reason;
  ASSERT_TRUE(startInputRecording(path.c_str(), 640, 480, 77, &reason)) << reason;
  RecordedEvent key = liveEvent(RecordedKind::kKeyDown, 30);
  std::string store;
  EXPECT_TRUE(admitLiveDeviceEvent(&key, &store));
  // 5000000 lies outside the form's range of -1000000 to 1000000. Admitting clamps the event
  // itself, so the game applies exactly the value written.
  RecordedEvent motion = liveEvent(RecordedKind::kMotion, 5000000, -3);
  EXPECT_TRUE(admitLiveDeviceEvent(&motion, &store));
  EXPECT_EQ(motion.values[0], 1000000) << "what is applied is what is recorded";
  countInputRead();
  // The repeated 5,5 adds no line. The same holds for the second identical open and the second
  // identical sample below.
  notePointer(5, 5);
  notePointer(5, 5);
  countPresentedFrame();
  notePointer(6, 5);
  noteJoystickOpened(0, "Pad");
  noteJoystickOpened(0, "Pad");
  JoystickSample sample;
  std::memset(&sample, 0, sizeof sample);
  // Every hat starts at 0xFFFFFFFF. Only hat 0 is then changed, and only it gets a joystick-hat
  // line.
  for (uint32_t& hat : sample.hats) hat = 0xFFFFFFFFu;
  sample.axes[0] = 100;
  // A button value of 0x80 is written as pressed, 1.
  sample.buttons[3] = 0x80;
  sample.hats[0] = 9000;
  countInputRead();
  noteJoystickSample(0, true, sample);
  noteJoystickSample(0, true, sample);
  countInputRead();
  // A sample that reports the stick as absent writes joystick-gone for it.
  noteJoystickSample(0, false, sample);
  EXPECT_TRUE(admitLiveWindowEvent(RecordedKind::kFocusLost));
  recordTapEnd(RecordedKind::kKeyTapEnd, 30);
  countInputRead();
  // The first stop writes the end line at the current stamp, frame 2 read 3. The second stop adds
  // nothing.
  stopInputSession();
  stopInputSession();
  EXPECT_EQ(testing::readBytes(path),
            "kestrum-input 1 640 480 seed 77 taps\n"
            "1 0 key-down 30\n"
            "1 0 motion 1000000 -3\n"
            "1 1 pointer 5 5\n"
            "2 0 pointer 6 5\n"
            "2 0 joystick 0 Pad\n"
            "2 1 joystick-axis 0 0 100\n"
            "2 1 joystick-button 0 3 1\n"
            "2 1 joystick-hat 0 0 9000\n"
            "2 2 joystick-gone 0\n"
            "2 2 focus-lost\n"
            "2 2 key-tap-end 30\n"
            "2 3 end\n");
}

// A file whose first line is not a recording header is refused and left as it was. An earlier
// recording is replaced whole, so it ends up holding only the new header and an end line.
TEST_F(InputDoor, RecordingReplacesOnlyAnEarlierRecording) {
  std::string save = file("game.sav", "level=3\n");
  std::string reason;
  EXPECT_FALSE(startInputRecording(save.c_str(), 1024, 768, 1, &reason));
  EXPECT_NE(reason.find("not a recording of input"), std::string::npos) << reason;
  EXPECT_EQ(testing::readBytes(save), "level=3\n");

  std::string earlier = file("earlier.rec", "kestrum-input 1 1024 768\n1 0 key-down 30\n");
  ASSERT_TRUE(startInputRecording(earlier.c_str(), 1024, 768, 5, &reason)) << reason;
  stopInputSession();
  EXPECT_EQ(testing::readBytes(earlier), "kestrum-input 1 1024 768 seed 5 taps\n1 0 end\n");
}

// The replay's file is recognised even when the path is spelled differently, here with an extra
// "." component. Nothing is recorded, and the replay keeps its bytes.
TEST_F(InputDoor, RecordingRefusesToOverwriteTheReplayItIsFedFrom) {
  const std::string text = "kestrum-input 1 1024 768\n1 0 key-down 30\n";
  replay(text);
  std::string reason;
  std::string same = (folder / "." / "play.rec").string();
  EXPECT_FALSE(startInputRecording(same.c_str(), 1024, 768, 1, &reason));
  EXPECT_NE(reason.find("the replay being read"), std::string::npos) << reason;
  EXPECT_FALSE(recordingInput());
  EXPECT_EQ(testing::readBytes(folder / "play.rec"), text);
}

TEST_F(InputDoor, FilesThatCannotBeReplayedSayWhy) {
  struct Case {
    const char* name;
    std::string text;
    const char* reason;
  } cases[] = {
      {"other size", "kestrum-input 1 800 600\n",
       "it was recorded at 800 x 600 and the game runs at 1024 x 768"},
      {"bad line", "kestrum-input 1 1024 768\n1 0 key-down 30\n1 0 key-down x\n",
       "line 3: key-down: \"x\" is not a whole number from 1 to 255"},
  };
  // Every case writes to the same bad.rec, and after each refusal no replay is running.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string reason;
    EXPECT_FALSE(startInputReplay(file("bad.rec", c.text).c_str(), 1024, 768, &reason));
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_FALSE(replayingInput());
  }
  std::string reason;
  std::string missing = (folder / "missing.rec").string();
  EXPECT_FALSE(startInputReplay(missing.c_str(), 1024, 768, &reason));
  EXPECT_NE(reason.find("cannot be read"), std::string::npos) << reason;
}

// The readings a game takes of a joystick, in one line.
std::string readingsOfJoystick() {
  // Reads stick 0 as a game would: whether it is present, axes 0 and 1, button 2 and hat 0.
  JoystickSample sample;
  bool present = readJoystickDevice(0, &sample);
  return std::to_string(present) + " " + std::to_string(sample.axes[0]) + " " +
         std::to_string(sample.axes[1]) + " " + std::to_string(sample.buttons[2]) + " " +
         std::to_string(sample.hats[0]) + "; ";
}

TEST_F(InputDoor, JoystickReadingsComeBackWithoutTheStick) {
  std::string path = (folder / "stick.rec").string();
  std::string reason;
  ASSERT_TRUE(startInputRecording(path.c_str(), 1024, 768, 1, &reason)) << reason;
  int device = attachVirtualJoystick("Replay Stick", 6, 4, 1);
  ASSERT_GE(device, 0);
  // The stick is opened while recording, so its opening and every later reading are noted.
  startJoysticks();
  ASSERT_EQ(openJoystickCount(), 1);
  std::string recorded = readingsOfJoystick();
  // After these changes the readings show the button as 128 and hat 0 as 9000. Those readings are
  // what the recording keeps.
  setVirtualJoystickAxis(0, 0, 16000);
  setVirtualJoystickButton(0, 2, true);
  setVirtualJoystickHat(0, 0, 2);
  recorded += readingsOfJoystick();
  setVirtualJoystickAxis(0, 1, -5);
  setVirtualJoystickHat(0, 0, 0);
  recorded += readingsOfJoystick();
  stopInputSession();
  detachVirtualJoystick(device);
  stopJoysticks();
  EXPECT_EQ(recorded, "1 0 0 0 4294967295; 1 16000 0 128 9000; 1 16000 -5 128 4294967295; ");

  // A fresh session replays the file with no stick attached. startJoysticks opens the stick named
  // in the recording.
  resetInputSession();
  ASSERT_TRUE(startInputReplay(path.c_str(), 1024, 768, &reason)) << reason;
  startJoysticks();
  EXPECT_EQ(openJoystickCount(), 1) << "the recorded stick, though none is attached";
  EXPECT_EQ(joystickDeviceName(0), "Replay Stick");
  // Three reads, matching the three taken while recording, must give the same line of readings.
  std::string replayed = readingsOfJoystick();
  replayed += readingsOfJoystick();
  replayed += readingsOfJoystick();
  EXPECT_EQ(replayed, recorded);
  stopJoysticks();
}

}  // namespace
}  // namespace kestrum::platform

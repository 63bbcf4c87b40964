// The text form of recorded input: every event written reads back as it was, the header with
// and without a seed, comments and line ends, and files that must be refused whole, each with
// the line and the reason in its fault.
#include "platform/recorded_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrum::platform {
namespace {

// Builds an event with its stamp, kind, up to three values and an optional name. Values that are
// not passed are 0.
RecordedEvent event(uint64_t frame, uint64_t read, RecordedKind kind, int32_t a = 0, int32_t b = 0,
                    int32_t c = 0, std::string_view name = {}) {
  RecordedEvent made;
  made.frame = frame;
  made.read = read;
  made.kind = kind;
  made.values[0] = a;
  made.values[1] = b;
  made.values[2] = c;
  made.name = name;
  return made;
}

// Collects every event RecordedEvents yields, until next returns false. The header line yields no
// event, as the counts in the tests below show.
std::vector<RecordedEvent> readAll(std::string_view text) {
  std::vector<RecordedEvent> events;
  RecordedEvents reader(text);
  RecordedEvent next;
  while (reader.next(&next)) events.push_back(next);
  return events;
}

// Compares every field, the three values one by one, so any mismatch names the index that differs.
void expectSame(const RecordedEvent& actual, const RecordedEvent& expected) {
  EXPECT_EQ(actual.frame, expected.frame);
  EXPECT_EQ(actual.read, expected.read);
  EXPECT_EQ(actual.kind, expected.kind);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(actual.values[i], expected.values[i]) << i;
  EXPECT_EQ(actual.name, expected.name);
}

TEST(RecordedInput, EveryEventReadsBackAsWritten) {
  // The list covers every kind, including extremes: scan code 255, character 126, motion -1000000
  // and axis -32768. It also has a name with a comma, quotes and spaces, and stamps at kMostStamp.
  // Equal stamps follow each other, which the order check allows.
  const std::vector<RecordedEvent> events = {
      event(1, 0, RecordedKind::kFocusGained),
      event(1, 2, RecordedKind::kPointer, -40, 1000000),
      event(1, 2, RecordedKind::kJoystick, 0, 0, 0, "Pad, \"Left\" 2"),
      event(1, 3, RecordedKind::kJoystick, 1),  // an unnamed stick
      event(2, 0, RecordedKind::kKeyDown, 255),
      event(2, 0, RecordedKind::kText, 126),
      event(2, 5, RecordedKind::kKeyRepeat, 30),
      event(2, 9, RecordedKind::kKeyUp, 1),
      event(2, 9, RecordedKind::kKeyTapEnd, 1),
      event(3, 0, RecordedKind::kMotion, -1000000, 7),
      event(3, 0, RecordedKind::kWheel, -3),
      event(3, 1, RecordedKind::kButtonDown, 2),
      event(3, 1, RecordedKind::kButtonUp, 0),
      event(3, 2, RecordedKind::kButtonTapEnd, 1),
      event(3, 3, RecordedKind::kJoystickAxis, 1, 7, -32768),
      event(3, 3, RecordedKind::kJoystickButton, 0, 31, 1),
      event(3, 3, RecordedKind::kJoystickHat, 0, 3, 31500),
      event(3, 3, RecordedKind::kJoystickHat, 0, 0, kHatCentred),
      event(3, 4, RecordedKind::kJoystickGone, 1),
      event(4, 0, RecordedKind::kFocusLost),
      event(4, 0, RecordedKind::kClose),
      event(kMostStamp, kMostStamp, RecordedKind::kQuit),
      event(kMostStamp, kMostStamp, RecordedKind::kEnd),
  };
  RecordingHeader header;
  header.screenWidth = 640;
  header.screenHeight = 480;
  header.hasSeed = true;
  header.seed = 4294967295u;
  header.recordsTaps = true;
  // Each event is appended after the header as a line of its own.
  std::string text = formatRecordingHeader(header);
  for (const RecordedEvent& e : events) appendRecordedEvent(&text, e);

  RecordingHeader read;
  uint64_t count = 0;
  std::string fault;
  // checkRecording checks the whole text before any event is read, and fills in the header and the
  // number of events.
  ASSERT_TRUE(checkRecording(text, &read, &count, &fault)) << fault << "\n" << text;
  EXPECT_EQ(read.version, 1);
  EXPECT_EQ(read.screenWidth, 640);
  EXPECT_EQ(read.screenHeight, 480);
  EXPECT_TRUE(read.hasSeed);
  EXPECT_EQ(read.seed, 4294967295u);
  EXPECT_TRUE(read.recordsTaps);
  EXPECT_EQ(count, events.size());
  std::vector<RecordedEvent> back = readAll(text);
  ASSERT_EQ(back.size(), events.size());
  for (size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    expectSame(back[i], events[i]);
  }
}

// Pins the exact form. The header reads version, size, then seed; taps is left out while
// recordsTaps is unset. kHatCentred is written as the word centred, and a joystick's name follows
// its number.
TEST(RecordedInput, TheWrittenFormIsTheDocumentedOne) {
  RecordingHeader header;
  header.screenWidth = 1024;
  header.screenHeight = 768;
  header.hasSeed = true;
  header.seed = 4242;
  std::string text = formatRecordingHeader(header);
  appendRecordedEvent(&text, event(3, 0, RecordedKind::kKeyDown, 57));
  appendRecordedEvent(&text, event(3, 7, RecordedKind::kJoystickHat, 0, 0, kHatCentred));
  appendRecordedEvent(&text, event(4, 1, RecordedKind::kJoystick, 0, 0, 0, "Stick"));
  EXPECT_EQ(text,
            "kestrum-input 1 1024 768 seed 4242\n"
            "3 0 key-down 57\n"
            "3 7 joystick-hat 0 0 centred\n"
            "4 1 joystick 0 Stick\n");
}

// The reader skips CRLF ends, comment lines (even indented ones), blank and whitespace-only lines,
// and runs of spaces and tabs. It also takes a last line with no end. Only the two events are
// counted.
TEST(RecordedInput, HandWrittenFilesMayHaveCommentsBlanksAndCarriageReturns) {
  const std::string text =
      "kestrum-input 1 800 600\r\n"
      "# pressed by hand\n"
      "\n"
      "   \t\n"
      "  5   0\tkey-down   30  \r\n"
      "   # and let go\n"
      "6 0 key-up 30";  // no line end at the end
  RecordingHeader header;
  uint64_t count = 0;
  std::string fault;
  ASSERT_TRUE(checkRecording(text, &header, &count, &fault)) << fault;
  EXPECT_FALSE(header.hasSeed);
  EXPECT_FALSE(header.recordsTaps) << "a file by hand leaves taps to the clock";
  EXPECT_EQ(count, 2u);
  std::vector<RecordedEvent> events = readAll(text);
  ASSERT_EQ(events.size(), 2u);
  expectSame(events[0], event(5, 0, RecordedKind::kKeyDown, 30));
  expectSame(events[1], event(6, 0, RecordedKind::kKeyUp, 30));
}

// A fault need only contain the case's text, so messages may say more. Among the cases, 4294967296
// is just past the 32-bit seed range, and signs, exponents and a NUL byte inside a line are
// refused. Lines over 1024 bytes are refused too, even comments.
TEST(RecordedInput, FaultyFilesAreRefusedWithTheLineAndTheReason) {
  const std::string head = "kestrum-input 1 1024 768\n";
  struct Case {
    const char* name;
    std::string text;
    const char* fault;
  } cases[] = {
      {"empty", "", "the file is empty"},
      {"not a recording", "PNG\n", "line 1: the first line does not start with kestrum-input"},
      {"newer version", "kestrum-input 2 1024 768\n", "line 1: it is written in format version 2"},
      {"no size", "kestrum-input 1 1024\n", "line 1: the header's screen size"},
      {"size too large", "kestrum-input 1 99999 768\n", "line 1: the header's screen size"},
      {"seed out of range", "kestrum-input 1 1024 768 seed 4294967296\n",
       "line 1: the header's seed"},
      {"taps before seed", "kestrum-input 1 1024 768 taps seed 3\n", "ends in \"seed\""},
      {"unknown event", head + "1 0 jump 3\n", "line 2: unknown event \"jump\""},
      {"no event", head + "1 0\n", "line 2: the event is missing"},
      {"frame 0", head + "0 0 close\n", "line 2: the frame \"0\""},
      {"negative read", head + "1 -1 close\n", "line 2: the read \"-1\""},
      {"stamp too large", head + "4611686018427387904 0 close\n", "line 2: the frame"},
      {"value missing", head + "1 0 motion 5\n", "line 2: motion: a value is missing"},
      {"extra value", head + "1 0 key-down 30 31\n", "line 2: key-down takes 1 value"},
      {"scan code 0", head + "1 0 key-down 0\n", "line 2: key-down: \"0\" is not a whole number"},
      {"scan code 256", head + "1 0 key-up 256\n", "from 1 to 255"},
      {"character 127", head + "1 0 text 127\n", "from 32 to 126"},
      {"not digits", head + "1 0 wheel 1e3\n", "\"1e3\" is not a whole number"},
      {"plus sign", head + "1 0 wheel +1\n", "\"+1\" is not a whole number"},
      {"huge motion", head + "1 0 motion 1000001 0\n", "from -1000000 to 1000000"},
      {"button 3", head + "1 0 button-down 3\n", "from 0 to 2"},
      {"axis value", head + "1 0 joystick 0 S\n1 0 joystick-axis 0 0 32768\n", "line 3:"},
      {"hat angle", head + "1 0 joystick 0 S\n1 0 joystick-hat 0 0 4000\n", "no hat angle"},
      {"joystick 10", head + "1 0 joystick 10 S\n", "from 0 to 9"},
      {"stick out of order", head + "1 0 joystick 1 S\n", "line 2: joystick 1 is opened while 0"},
      {"stick not open", head + "1 0 joystick-button 0 1 1\n", "used before it was opened"},
      {"control in name",
       head + "1 0 joystick 0 A\x01"
              "B\n",
       "control character"},
      {"name too long", head + "1 0 joystick 0 " + std::string(256, 'n') + "\n", "255 bytes"},
      {"out of order", head + "2 5 close\n2 4 close\n", "line 3: frame 2 read 4 comes before"},
      {"after end", head + "2 5 end\n# fine\n2 6 close\n", "line 4: an event after end"},
      {"NUL byte", head + std::string("1 0 key-down 3\0 0", 17) + "\n", "line 2:"},
      {"long line", head + "# " + std::string(1100, 'x') + "\n", "line 2: longer than 1024"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHeader header;
    uint64_t count = 0;
    std::string fault;
    EXPECT_FALSE(checkRecording(c.text, &header, &count, &fault));
    EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
  }
}

// Fitting turns device values into ones the form accepts. Frame 0 is raised to 1, and motion is
// clamped to plus or minus 1000000. A hat angle outside the eight directions becomes kHatCentred.
// In a name, leading spaces are dropped, tab and DEL become ?, and the length is cut to 255 bytes.
TEST(RecordedInput, FittingBringsDeviceValuesIntoTheForm) {
  RecordedEvent motion = event(0, 0, RecordedKind::kMotion, INT32_MAX, INT32_MIN);
  std::string store;
  fitEventToForm(&motion, &store);
  EXPECT_EQ(motion.frame, 1u);
  EXPECT_EQ(motion.values[0], 1000000);
  EXPECT_EQ(motion.values[1], -1000000);

  RecordedEvent hat = event(1, 0, RecordedKind::kJoystickHat, 0, 0, 1234);
  fitEventToForm(&hat, &store);
  EXPECT_EQ(hat.values[2], kHatCentred) << "an angle between the eight directions points nowhere";

  std::string name = "  Stick\tOne\x7f" + std::string(300, 'z');
  RecordedEvent opened = event(1, 0, RecordedKind::kJoystick, 0, 0, 0, name);
  fitEventToForm(&opened, &store);
  EXPECT_EQ(opened.name.size(), 255u);
  EXPECT_EQ(opened.name.substr(0, 10), "Stick?One?");

  // What was fitted always reads back.
  std::string text = "kestrum-input 1 10 10\n";
  appendRecordedEvent(&text, motion);
  appendRecordedEvent(&text, opened);
  appendRecordedEvent(&text, hat);
  RecordingHeader header;
  uint64_t count = 0;
  std::string fault;
  EXPECT_TRUE(checkRecording(text, &header, &count, &fault)) << fault;
}

}  // namespace
}  // namespace kestrum::platform

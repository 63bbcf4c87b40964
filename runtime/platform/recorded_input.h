// Recorded input: every input event of a run as text, the form that KESTRUM_RECORD writes and
// KESTRUM_REPLAY reads back. The reader takes a file as untrusted: the whole text is checked
// (every number in its range, the events in order, joysticks opened before they are used)
// before any of it is replayed, and a file that fails is refused whole.
//
// The form, version 1. Lines end in "\n" (a "\r" before it is ignored). The first line is the
// header: the word kestrum-input, the format version, the screen width and height the game
// started with, optionally the word seed and the random seed of the run, and optionally the
// word taps, which says that the file records where every latched tap ended (the runtime's
// recordings do; without it a replay ends taps by the clock, as the devices do, so that a file
// written by hand need only say when keys go down and up):
//
//     kestrum-input 1 1024 768 seed 4242 taps
//
// Every further line is one event: the frame it belongs to, the number of input reads the game
// had made in that frame, the event's name and its values, separated by blanks:
//
//     3 0 key-down 57
//     3 0 text 32
//     3 7 key-up 57
//
// Frames count from 1: frame n is the picture that the n-th presentation shows, so the input
// of frame n is what the game saw while it drew that picture (start-up presents frames 1 and
// 2; a game's own drawing starts in frame 3). A read is one look at the devices: each frame's
// own keyboard poll, a key test, a mouse or joystick read, a wait's pass. An event that arrived
// from the system carries the reads made before it arrived; what a read found by asking (where the
// pointer is, a joystick's state, the end of a latched tap) carries the read that asked, counted.
// Events are in order of frame, then read. Blank lines and lines whose first non-blank
// character is "#" are comments. The events and their values:
//
//     key-down CODE            a key went down; CODE is the runtime's scan code, 1 to 255
//     key-repeat CODE          the system repeated a held key
//     key-up CODE              a key was released (every held key is, when the window loses
//                              the focus)
//     key-tap-end CODE         a pressed key stopped reading as down (a tap is held for a moment
//                              after the game first saw it, so that short presses are seen)
//     text CHAR                the key last pressed typed this character (its code, 32 to 126)
//     motion DX DY             relative mouse motion
//     wheel STEPS              wheel steps, forward positive
//     button-down B            mouse button B went down: 0 left, 1 right, 2 middle
//     button-up B              released
//     button-tap-end B         a pressed button stopped reading as down
//     pointer X Y              where the system pointer is, in window pixels (outside the
//                              window too)
//     joystick J NAME          joystick J was opened: J counts up from 0 to at most 9, and NAME
//                              is the rest of the line (0 to 255 bytes, no control characters)
//     joystick-axis J A V      axis A (0 to 7: x, y, z, rotation x, y, z, two sliders) reads V,
//                              -32768 to 32767
//     joystick-button J B S    button B (0 to 31) is down (S 1) or up (S 0)
//     joystick-hat J H ANGLE   hat H (0 to 3) points ANGLE hundredths of degrees clockwise from
//                              up (0, 4500, ... 31500), or the word centred
//     joystick-gone J          joystick J was unplugged
//     focus-lost               the window lost the keyboard focus
//     focus-gained             the window has the keyboard focus again
//     close                    the window's close button was pressed
//     quit                     the process was asked to end (SIGTERM, SIGINT)
//     end                      the recorded run stopped here; nothing may follow it (a replay
//                              without it ends with the frame of its last event)
//
// Motion, wheel and pointer values lie within -1000000 to 1000000; frames and reads below
// 2^62. A file is at most 256 MiB and a line at most 1024 bytes.
// Needs: nothing but the C++ library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrum::platform {

inline constexpr int kRecordingVersion = 1;
inline constexpr uint64_t kMostRecordingBytes = uint64_t{256} << 20;
inline constexpr size_t kMostRecordingLineBytes = 1024;
inline constexpr size_t kMostJoystickNameBytes = 255;
inline constexpr int32_t kMostPointerMagnitude = 1000000;
inline constexpr uint64_t kMostStamp = (uint64_t{1} << 62) - 1;
// A hat that points nowhere, among the values of joystick-hat.
inline constexpr int32_t kHatCentred = -1;

enum class RecordedKind : uint8_t {
  kKeyDown,
  kKeyRepeat,
  kKeyUp,
  kKeyTapEnd,
  kText,
  kMotion,
  kWheel,
  kButtonDown,
  kButtonUp,
  kButtonTapEnd,
  kPointer,
  kJoystick,
  kJoystickAxis,
  kJoystickButton,
  kJoystickHat,
  kJoystickGone,
  kFocusLost,
  kFocusGained,
  kClose,
  kQuit,
  kEnd,
};

// One event. values holds the numbers in the order of the form above; name is the joystick
// name of kJoystick (a view into the text it was read from, or into the caller's string).
struct RecordedEvent {
  uint64_t frame = 1;
  uint64_t read = 0;
  RecordedKind kind = RecordedKind::kEnd;
  int32_t values[3] = {};
  std::string_view name;
};

struct RecordingHeader {
  int32_t version = kRecordingVersion;
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  bool hasSeed = false;
  uint32_t seed = 0;
  bool recordsTaps = false;
};

// (frame, read) of a comes before that of b.
bool stampBefore(const RecordedEvent& a, const RecordedEvent& b);

// Brings an event the devices produced into the form's ranges (values clamped, a name cut to
// 255 bytes with leading blanks dropped and control characters turned into "?"), so that what
// is recorded always reads back. nameStore receives the cleaned name, and event.name points
// into it.
void fitEventToForm(RecordedEvent* event, std::string* nameStore);

// The header line and one event line, each ending in "\n".
std::string formatRecordingHeader(const RecordingHeader& header);
void appendRecordedEvent(std::string* text, const RecordedEvent& event);

// Checks a whole recording. True with its header and the number of events (end included);
// false with a fault that names the line and what is wrong with it.
bool checkRecording(std::string_view text, RecordingHeader* header, uint64_t* eventCount,
                    std::string* fault);

// The events of a recording that checkRecording accepted, in order. On any other text it stops
// at the first line that does not read.
class RecordedEvents {
 public:
  explicit RecordedEvents(std::string_view text);
  // The next event; false at the end.
  bool next(RecordedEvent* event);

 private:
  std::string_view rest_;
};

}  // namespace kestrum::platform

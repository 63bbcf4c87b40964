// The input door's shared state, for the door's own files only: the stamp, the recording's
// pending lines, the replay's cursors and the replay's pointer, joysticks and taps, all behind
// one mutex that every door function holds while it works.
// Needs: the recorded-input form, file access, the joystick sample.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/file_access.h"
#include "platform/input_devices.h"
#include "platform/recorded_input.h"

namespace kestrum::platform::door {

// The kinds of moment at which events come in, each replayed at its own.
enum class Moment : uint8_t { kDevice, kWindow, kObservation, kEnd };

inline Moment momentOf(RecordedKind kind) {
  switch (kind) {
    case RecordedKind::kKeyDown:
    case RecordedKind::kKeyRepeat:
    case RecordedKind::kKeyUp:
    case RecordedKind::kText:
    case RecordedKind::kMotion:
    case RecordedKind::kWheel:
    case RecordedKind::kButtonDown:
    case RecordedKind::kButtonUp:
      return Moment::kDevice;
    case RecordedKind::kFocusLost:
    case RecordedKind::kFocusGained:
    case RecordedKind::kClose:
    case RecordedKind::kQuit:
      return Moment::kWindow;
    case RecordedKind::kEnd:
      return Moment::kEnd;
    default:
      return Moment::kObservation;
  }
}

// The events of one kind of moment, in order, with the next one looked at.
class ReplayCursor {
 public:
  ReplayCursor() = default;
  ReplayCursor(std::string_view text, Moment moment) : events_(text), moment_(moment) { advance(); }
  bool waiting() const { return waiting_; }
  const RecordedEvent& next() const { return next_; }
  void advance() {
    waiting_ = false;
    RecordedEvent event;
    while (events_.next(&event)) {
      if (momentOf(event.kind) == moment_) {
        next_ = event;
        waiting_ = true;
        return;
      }
    }
  }

 private:
  RecordedEvents events_{std::string_view()};
  Moment moment_ = Moment::kDevice;
  RecordedEvent next_;
  bool waiting_ = false;
};

struct ReplayedJoystick {
  std::string name;
  JoystickSample sample;
  bool present = false;
};

struct Session {
  uint64_t presented = 0;
  uint64_t reads = 0;

  // Recording.
  FileHandle file = kNoFile;
  std::string recordPath;
  std::string pending;
  bool pointerNoted = false;
  int notedX = 0;
  int notedY = 0;
  int notedJoysticks = 0;
  JoystickSample notedSamples[kJoystickCapacity];
  bool notedPresent[kJoystickCapacity] = {};

  // Replay.
  bool replaying = false;
  std::string replayPath;
  std::string replayText;
  RecordingHeader replayHeader;
  ReplayCursor devices;
  ReplayCursor windows;
  ReplayCursor observations;
  bool hasEnd = false;
  RecordedEvent end;
  int pointerX = 0;
  int pointerY = 0;
  int joystickCount = 0;
  ReplayedJoystick joysticks[kJoystickCapacity];
  bool tapKeys[kScanCodeCount] = {};
  bool tapButtons[3] = {};
  uint64_t drainedInFrame = 0;  // without an end line: the frame of the last event
  bool finished = false;
};

extern std::mutex sessionMutex;
extern Session session;

// The current stamp, as an event's frame and read.
RecordedEvent stampNow();
// The event's stamp has been reached.
bool due(const RecordedEvent& event);
// Records event at the current stamp (nothing when no recording runs).
void record(RecordedEvent event);
// A joystick at rest: axes and buttons 0, hats centred.
JoystickSample restingSample();
// Ends a replay that has handed over everything and reached its end stamp.
void finishReplayWhenDone();

}  // namespace kestrum::platform::door

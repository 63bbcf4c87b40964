// The input door's observations: what a read finds by asking (the pointer's position, a
// joystick's state, the end of a latched tap). Recorded only when it changed since it was last
// recorded; while a replay runs, answered from the replay's own pointer, joysticks and taps,
// which take each observation of the recording at the read that carries its stamp.
// Needs: the door's state, the recorded-input form.
#include <mutex>
#include <string>
#include <utility>

#include "platform/input_door.h"
#include "platform/input_door_state.h"

namespace kestrum::platform {

namespace {

using door::due;
using door::record;
using door::ReplayedJoystick;
using door::restingSample;
using door::session;
using door::sessionMutex;

// Records only when the position differs from the last one recorded; the first call always
// records, since pointerNoted starts false. Live notes and replayed observations both come through
// here, so a recording made during a replay gets the same pointer lines.
void recordPointer(int x, int y) {
  if (session.pointerNoted && x == session.notedX && y == session.notedY) return;
  session.pointerNoted = true;
  session.notedX = x;
  session.notedY = y;
  RecordedEvent event;
  event.kind = RecordedKind::kPointer;
  event.values[0] = x;
  event.values[1] = y;
  record(event);
}

void recordJoystickOpened(int index, std::string_view name) {
  // Joysticks are recorded strictly in order: only the next index (notedJoysticks) is taken, so a
  // repeated or skipped index is ignored. The noted sample starts at rest, so later samples are
  // compared against a resting joystick.
  if (index != session.notedJoysticks || index >= kJoystickCapacity) return;
  session.notedJoysticks = index + 1;
  session.notedSamples[index] = restingSample();
  session.notedPresent[index] = true;
  RecordedEvent event;
  event.kind = RecordedKind::kJoystick;
  event.values[0] = index;
  // store holds the fitted name that event.name may point into; it must outlive the record call
  // below.
  std::string store;
  event.name = name;
  fitEventToForm(&event, &store);
  record(event);
}

// One line per changed part: values hold the joystick's index, the part's number and its new
// value.
void recordJoystickChange(RecordedKind kind, int index, int part, int32_t value) {
  RecordedEvent event;
  event.kind = kind;
  event.values[0] = index;
  event.values[1] = part;
  event.values[2] = value;
  record(event);
}

int32_t hatValue(uint32_t angle) {
  // The all-ones angle that restingSample gives a hat is written as kHatCentred; any other angle
  // passes as it is.
  return angle == 0xFFFFFFFFu ? kHatCentred : static_cast<int32_t>(angle);
}

// Records what changed in a joystick's sample since it was last recorded.
void recordJoystickSample(int index, bool present, const JoystickSample& sample) {
  // Indices not yet opened are ignored. Once a joystick is gone, notedPresent stays false, because
  // recordJoystickOpened takes only the next index; so kJoystickGone is written once and later
  // samples for that index write nothing.
  if (index < 0 || index >= session.notedJoysticks || !session.notedPresent[index]) return;
  if (!present) {
    session.notedPresent[index] = false;
    RecordedEvent event;
    event.kind = RecordedKind::kJoystickGone;
    event.values[0] = index;
    record(event);
    return;
  }
  JoystickSample& noted = session.notedSamples[index];
  for (int axis = 0; axis < 8; ++axis) {
    if (sample.axes[axis] == noted.axes[axis]) continue;
    recordJoystickChange(RecordedKind::kJoystickAxis, index, axis, sample.axes[axis]);
  }
  for (int button = 0; button < 32; ++button) {
    // Buttons are compared as down or up only, so a change from one nonzero value to another
    // writes nothing; the value is written as 1 or 0.
    if ((sample.buttons[button] != 0) == (noted.buttons[button] != 0)) continue;
    recordJoystickChange(RecordedKind::kJoystickButton, index, button,
                         sample.buttons[button] != 0 ? 1 : 0);
  }
  for (int hat = 0; hat < 4; ++hat) {
    if (hatValue(sample.hats[hat]) == hatValue(noted.hats[hat])) continue;
    recordJoystickChange(RecordedKind::kJoystickHat, index, hat, hatValue(sample.hats[hat]));
  }
  // The next sample is compared against this one.
  noted = sample;
}

// An observation of the replay takes effect here (and is recorded when a recording runs too).
void applyObservation(const RecordedEvent& event) {
  int index = event.values[0];
  // Every kind reads values[0] as an index; stick is true only for a joystick the replay has
  // opened.
  bool stick = index >= 0 && index < session.joystickCount;
  switch (event.kind) {
    case RecordedKind::kKeyTapEnd:
      // These flags wait for takeReplayedTapEnds, which hands them out once and clears them.
      session.tapKeys[event.values[0] & 0xFF] = true;
      record(event);
      break;
    case RecordedKind::kButtonTapEnd:
      session.tapButtons[event.values[0] % 3] = true;
      record(event);
      break;
    case RecordedKind::kPointer:
      // replayedPointer answers from these fields; recordPointer writes the observation again only
      // when a recording also runs, because record does nothing without a file.
      session.pointerX = event.values[0];
      session.pointerY = event.values[1];
      recordPointer(event.values[0], event.values[1]);
      break;
    case RecordedKind::kJoystick:
      // The same rule as recording: only the next index opens, with a resting sample.
      if (index == session.joystickCount && index < kJoystickCapacity) {
        ReplayedJoystick& joystick = session.joysticks[index];
        joystick.name.assign(event.name);
        joystick.sample = restingSample();
        joystick.present = true;
        session.joystickCount = index + 1;
        recordJoystickOpened(index, event.name);
      }
      break;
    case RecordedKind::kJoystickAxis:
      if (stick) session.joysticks[index].sample.axes[event.values[1] & 7] = event.values[2];
      break;
    case RecordedKind::kJoystickButton:
      if (stick) {
        session.joysticks[index].sample.buttons[event.values[1] & 31] =
            event.values[2] != 0 ? 0x80 : 0;
      }
      break;
    case RecordedKind::kJoystickHat:
      if (stick) {
        session.joysticks[index].sample.hats[event.values[1] & 3] =
            event.values[2] == kHatCentred ? 0xFFFFFFFFu : static_cast<uint32_t>(event.values[2]);
      }
      break;
    case RecordedKind::kJoystickGone:
      if (stick) session.joysticks[index].present = false;
      break;
    default:
      break;
  }
  // After a joystick change is applied, the resulting sample goes through the same comparison as a
  // live one, so a recording made during the replay writes the same lines. kJoystick is left out
  // here because recordJoystickOpened has already recorded it.
  if (stick && event.kind >= RecordedKind::kJoystickAxis &&
      event.kind <= RecordedKind::kJoystickGone) {
    const ReplayedJoystick& joystick = session.joysticks[index];
    recordJoystickSample(index, joystick.present, joystick.sample);
  }
}

void deliverDueObservations() {
  if (!session.replaying) return;
  // Hands over, in file order, every observation whose stamp has been reached, then lets the
  // replay end once everything is handed over.
  while (session.observations.waiting() && due(session.observations.next())) {
    applyObservation(session.observations.next());
    session.observations.advance();
  }
  door::finishReplayWhenDone();
}

}  // namespace

bool replayedPointer(int* x, int* y) {
  std::lock_guard<std::mutex> lock(sessionMutex);
  // False outside a replay, so the caller asks the device.
  if (!session.replaying) return false;
  deliverDueObservations();
  *x = session.pointerX;
  *y = session.pointerY;
  return true;
}

void notePointer(int x, int y) {
  std::lock_guard<std::mutex> lock(sessionMutex);
  if (session.file == kNoFile) return;
  RecordedEvent event;
  event.kind = RecordedKind::kPointer;
  event.values[0] = x;
  event.values[1] = y;
  std::string unused;
  // The position is brought into the form's ranges before the comparison, so the noted values
  // match what the file holds.
  fitEventToForm(&event, &unused);
  recordPointer(event.values[0], event.values[1]);
}

bool replayedJoystickCount(int* count) {
  std::lock_guard<std::mutex> lock(sessionMutex);
  if (!session.replaying) return false;
  deliverDueObservations();
  *count = session.joystickCount;
  return true;
}

bool replayedJoystickName(int index, std::string* name) {
  std::lock_guard<std::mutex> lock(sessionMutex);
  if (!session.replaying) return false;
  deliverDueObservations();
  bool known = index >= 0 && index < session.joystickCount;
  name->assign(known ? session.joysticks[index].name : std::string());
  return true;
}

bool replayedJoystick(int index, JoystickSample* sample, bool* present) {
  std::lock_guard<std::mutex> lock(sessionMutex);
  if (!session.replaying) return false;
  deliverDueObservations();
  // An unknown or unplugged index reads as a resting joystick that is not present.
  bool known = index >= 0 && index < session.joystickCount && session.joysticks[index].present;
  *sample = known ? session.joysticks[index].sample : restingSample();
  *present = known;
  return true;
}

void noteJoystickOpened(int index, const std::string& name) {
  std::lock_guard<std::mutex> lock(sessionMutex);
  if (session.file != kNoFile) recordJoystickOpened(index, name);
}

void noteJoystickSample(int index, bool present, const JoystickSample& sample) {
  std::lock_guard<std::mutex> lock(sessionMutex);
  if (session.file == kNoFile) return;
  JoystickSample fitted = sample;
  // Each hat goes through a kJoystickHat event of its own to be fitted to the form, and the
  // all-ones angle stays centred. Comparisons are then made with the values as they would be
  // recorded.
  for (uint32_t& hat : fitted.hats) {
    RecordedEvent event;
    event.kind = RecordedKind::kJoystickHat;
    event.values[2] = hatValue(hat);
    std::string unused;
    fitEventToForm(&event, &unused);
    hat = event.values[2] == kHatCentred ? 0xFFFFFFFFu : static_cast<uint32_t>(event.values[2]);
  }
  recordJoystickSample(index, present, fitted);
}

bool takeReplayedTapEnds(bool keys[kScanCodeCount], bool buttons[3]) {
  std::lock_guard<std::mutex> lock(sessionMutex);
  // Observations due at this read are delivered first, so tap ends stamped here are among those
  // handed out.
  if (session.replaying) deliverDueObservations();
  for (int i = 0; i < kScanCodeCount; ++i) keys[i] = std::exchange(session.tapKeys[i], false);
  for (int i = 0; i < 3; ++i) buttons[i] = std::exchange(session.tapButtons[i], false);
  // A replay that ran out just now leaves the taps to the latch's clock from here on, and so
  // does one whose file does not record where taps ended.
  return session.replaying && session.replayHeader.recordsTaps;
}

void recordTapEnd(RecordedKind kind, int code) {
  // No replay check is needed here, since record writes nothing when no recording runs.
  std::lock_guard<std::mutex> lock(sessionMutex);
  RecordedEvent event;
  event.kind = kind;
  event.values[0] = code;
  record(event);
}

}  // namespace kestrum::platform

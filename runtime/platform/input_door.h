// The door every input event passes on its way into the runtime: from the devices in a plain
// run; from the devices and into a file as well with KESTRUM_RECORD; from a recording instead of
// the devices with KESTRUM_REPLAY (recorded_input.h has the file's form).
// Each event is stamped with the frame being drawn and the number of input reads the game has
// made in that frame. A replay hands every event over at its stamp, so that a game that reads
// its input the same way (the same seed, the same code) sees the same input at the same
// moments, frame for frame and read for read, however fast the machine is. Events come in at
// three kinds of moment, and each kind is replayed at its own:
// - device events (keys, typed text, motion, wheel, buttons) arrive while the system's queue is
//   read: replayed at the start of the first read whose stamp has reached theirs;
// - window events (focus, close, quit) reach the window procedure through the event poll:
//   replayed by the first poll whose stamp has reached theirs;
// - what a read finds by asking (the pointer's position, a joystick's state, the end of a
//   latched tap) is replayed to the read that carries its stamp.
// While a replay runs the devices are not listened to, except that a close or quit request
// still ends the program. When a replay has handed over its last event and reached the stamp
// where the recorded run stopped (without one, the end of the frame of its last event), the
// game goes on with the devices.
// Needs: the recorded-input form, file access, the joystick sample of input_devices.h.
#pragma once

#include <cstdint>
#include <string>

#include "platform/input_devices.h"
#include "platform/recorded_input.h"

namespace kestrum::platform {

// --- A run's input session: started by start-up, ended by the program stop ------------------

// Reads and checks the recording at path, to be fed to the game instead of the devices. False,
// with the reason in message, when it cannot be read or checked or was recorded at another
// screen size; the devices stay.
bool startInputReplay(const char* path, int screenWidth, int screenHeight, std::string* message);
// The random seed of the replayed run, when its header names one.
bool replayedRunSeed(uint32_t* seed);
// Writes every input event from now on to path (created, or replacing an earlier recording).
// False, with the reason in message, when the file cannot be created, is the replay being
// read, or holds something other than a recording.
bool startInputRecording(const char* path, int screenWidth, int screenHeight, uint32_t seed,
                         std::string* message);
// Writes the recording's end line and closes it; a replay ends. Safe to call more than once.
void stopInputSession();
bool replayingInput();
bool recordingInput();
// The frame being drawn: 1 until the first presentation, then one more with each.
uint64_t frameBeingDrawn();
// The game presented a frame (its frame loop's swap; a movie's pictures, whose number depends on
// the decoder's timing, are not frames): reads count from 0 again, and what was recorded goes to
// the file.
void countPresentedFrame();

// --- For the devices of this folder ---------------------------------------------------------

// One read of the devices. A key or button read counts itself after the system's queue has been
// read, a pointer or joystick read before it asks.
void countInputRead();

// The next replayed device event due before this read (call it before the read is counted).
bool nextDueDeviceEvent(RecordedEvent* event);
// A device event from the system, in the runtime's terms: stamped, brought into the recorded
// form's ranges (event is changed) and recorded. True when it is to be applied: not while a
// replay feeds the game.
bool admitLiveDeviceEvent(RecordedEvent* event, std::string* nameStore);

// The next replayed window event due now (focus changes, close, quit).
bool nextDueWindowEvent(RecordedKind* kind);
// A window event of the main window (or a quit request) from the system. False when it is to
// be dropped: a replay decides the focus; close and quit always pass, and are recorded.
bool admitLiveWindowEvent(RecordedKind kind);

// What a read finds by asking. While a replay runs, the replayed functions answer (true) and
// the devices are not asked; otherwise they answer false, the device is asked, and the note
// functions record what it said when it changed since it was last recorded.
bool replayedPointer(int* x, int* y);
void notePointer(int x, int y);
bool replayedJoystickCount(int* count);
bool replayedJoystickName(int index, std::string* name);
// present is false for a joystick that was unplugged or never opened.
bool replayedJoystick(int index, JoystickSample* sample, bool* present);
void noteJoystickOpened(int index, const std::string& name);
void noteJoystickSample(int index, bool present, const JoystickSample& sample);

// The latched taps. keys[code] and buttons[b] are set for the taps that a replay ends at this
// read. The result is true while a replay that records its taps runs: taps then end only where
// the recording says so and the latch keeps no time of its own. Otherwise the latch ends taps
// by its clock and records each with recordTapEnd.
bool takeReplayedTapEnds(bool keys[kScanCodeCount], bool buttons[3]);
void recordTapEnd(RecordedKind kind, int code);

// True once after a replay has run out: the watch then lets go of the keys and buttons that
// the replay held, since the devices never release them.
bool takeReplayFinished();

// Starts every session variable afresh: for tests that run several sessions in one process.
void resetInputSession();

}  // namespace kestrum::platform

// The keyboard and mouse watch: SDL's key, text, motion, wheel and button events turned into
// the runtime's events as SDL queues them, passed through the input door (which records them,
// or drops them while a replay feeds the game its own), and applied to the latched state that
// the reads below return. A key pressed and released between two reads is still seen by the
// reads that follow (the latch: a tap reads as down for 40 ms after a read first saw it; while
// a recording that says where taps ended is replayed, until it says so).
// The watch runs inside SDL's event pumping on the main thread; the mutex only guards against
// an event pushed from another thread. It is never held while the door's own lock is taken.
// Needs: SDL2 events, the input door, the key table of input_devices.cpp.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/input_devices.h"
#include "platform/input_door.h"

namespace kestrum::platform {

namespace {

// A press is latched: a key or button that went down reads as down for this long after a read
// first saw it, even when it was released before. Several reads follow each other within a
// frame (the frame's own refresh, then the game's key tests, a wait's passes), and each of
// them must see the tap; by the next frame or two it has passed.
constexpr Uint32 kTapHoldMs = 40;

struct Latch {
  bool held = false;
  bool pressed = false;  // went down; stays until kTapHoldMs after a read first saw it
  Uint32 firstSeen = 0;
  bool seen = false;

  void press() {
    held = true;
    pressed = true;
    seen = false;
  }
  // timed is false while a replay decides where taps end.
  bool read(Uint32 now, bool timed) {
    if (pressed) {
      if (!seen) {
        seen = true;
        firstSeen = now;
      } else if (timed && !held && now - firstSeen >= kTapHoldMs) {
        pressed = false;
      }
    }
    return held || pressed;
  }
};

struct WatchedState {
  Latch keys[kScanCodeCount];
  uint8_t typed[kScanCodeCount] = {};
  int lastKeyDown = 0;
  Latch buttons[3];
  int motionX = 0;
  int motionY = 0;
  int wheel = 0;
};

std::mutex watchedMutex;
WatchedState watched;
bool watching = false;

// Motion and wheel steps add up between two reads; a flood of them saturates.
int addSaturated(int total, int32_t step) {
  int64_t sum = int64_t{total} + step;
  return static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

int buttonSlot(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

// One event on the watched state; the caller holds the mutex.
void applyEvent(const RecordedEvent& event) {
  int code = event.values[0];
  switch (event.kind) {
    case RecordedKind::kKeyDown:
    case RecordedKind::kKeyRepeat:
      if (code < 1 || code >= kScanCodeCount) break;
      // A repeat keeps what the first press typed; a new press types anew.
      if (event.kind == RecordedKind::kKeyDown) watched.typed[code] = 0;
      watched.keys[code].press();
      watched.lastKeyDown = code;
      break;
    case RecordedKind::kKeyUp:
      if (code < 1 || code >= kScanCodeCount) break;
      // What the key typed stays for the latched tap; the next press replaces it.
      watched.keys[code].held = false;
      if (watched.lastKeyDown == code) watched.lastKeyDown = 0;
      break;
    case RecordedKind::kText:
      // A text event follows the key event that typed it.
      if (watched.lastKeyDown != 0) watched.typed[watched.lastKeyDown] = static_cast<uint8_t>(code);
      break;
    case RecordedKind::kMotion:
      watched.motionX = addSaturated(watched.motionX, event.values[0]);
      watched.motionY = addSaturated(watched.motionY, event.values[1]);
      break;
    case RecordedKind::kWheel:
      watched.wheel = addSaturated(watched.wheel, code);
      break;
    case RecordedKind::kButtonDown:
      if (code >= 0 && code < 3) watched.buttons[code].press();
      break;
    case RecordedKind::kButtonUp:
      if (code >= 0 && code < 3) watched.buttons[code].held = false;
      break;
    default:
      break;
  }
}

void admitAndApply(RecordedEvent event) {
  std::string nameStore;
  if (!admitLiveDeviceEvent(&event, &nameStore)) return;
  std::lock_guard<std::mutex> lock(watchedMutex);
  applyEvent(event);
}

RecordedEvent eventOf(RecordedKind kind, int32_t a, int32_t b = 0) {
  RecordedEvent event;
  event.kind = kind;
  event.values[0] = a;
  event.values[1] = b;
  return event;
}

// Keys released while another window has the focus never report their release here: each
// held key is let go as a release of its own, so that a recording says so too.
void releaseHeldKeys() {
  int held[kScanCodeCount];
  int count = 0;
  {
    std::lock_guard<std::mutex> lock(watchedMutex);
    for (int code = 1; code < kScanCodeCount; ++code) {
      if (watched.keys[code].held) held[count++] = code;
    }
  }
  for (int i = 0; i < count; ++i) admitAndApply(eventOf(RecordedKind::kKeyUp, held[i]));
}

int SDLCALL watchEvent(void* /*unused*/, SDL_Event* event) {
  switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int code = scanCodeForSdl(event->key.keysym.scancode);
      if (code == 0) break;
      RecordedKind kind = event->type == SDL_KEYUP ? RecordedKind::kKeyUp
                          : event->key.repeat != 0 ? RecordedKind::kKeyRepeat
                                                   : RecordedKind::kKeyDown;
      admitAndApply(eventOf(kind, code));
      break;
    }
    case SDL_TEXTINPUT: {
      // Only single printable ASCII characters count, as the runtime's texts are 8-bit and
      // the entry takes nothing below 32.
      unsigned char first = static_cast<unsigned char>(event->text.text[0]);
      if (event->text.text[1] != '\0' || first < 32 || first > 126) break;
      admitAndApply(eventOf(RecordedKind::kText, first));
      break;
    }
    case SDL_MOUSEMOTION:
      admitAndApply(eventOf(RecordedKind::kMotion, event->motion.xrel, event->motion.yrel));
      break;
    case SDL_MOUSEWHEEL:
      admitAndApply(eventOf(RecordedKind::kWheel, event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED
                                                      ? -event->wheel.y
                                                      : event->wheel.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int slot = buttonSlot(event->button.button);
      if (slot < 0) break;
      admitAndApply(eventOf(
          event->type == SDL_MOUSEBUTTONDOWN ? RecordedKind::kButtonDown : RecordedKind::kButtonUp,
          slot));
      break;
    }
    case SDL_WINDOWEVENT:
      if (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseHeldKeys();
      break;
    default:
      break;
  }
  return 1;
}

// A replay that ran out leaves keys and buttons down that no device will ever release: they
// are let go as releases (recorded when a recording runs), and their taps end.
void letGoOfReplayedInput() {
  int keys[kScanCodeCount];
  int keyCount = 0;
  int buttons[3];
  int buttonCount = 0;
  {
    std::lock_guard<std::mutex> lock(watchedMutex);
    for (int code = 1; code < kScanCodeCount; ++code) {
      if (watched.keys[code].held || watched.keys[code].pressed) keys[keyCount++] = code;
    }
    for (int b = 0; b < 3; ++b) {
      if (watched.buttons[b].held || watched.buttons[b].pressed) buttons[buttonCount++] = b;
    }
  }
  for (int i = 0; i < keyCount; ++i) {
    admitAndApply(eventOf(RecordedKind::kKeyUp, keys[i]));
    recordTapEnd(RecordedKind::kKeyTapEnd, keys[i]);
    std::lock_guard<std::mutex> lock(watchedMutex);
    watched.keys[keys[i]].pressed = false;
  }
  for (int i = 0; i < buttonCount; ++i) {
    admitAndApply(eventOf(RecordedKind::kButtonUp, buttons[i]));
    recordTapEnd(RecordedKind::kButtonTapEnd, buttons[i]);
    std::lock_guard<std::mutex> lock(watchedMutex);
    watched.buttons[buttons[i]].pressed = false;
  }
}

// Reads the latches of Count entries: the taps a replay ends here (ended[i]) end first; with
// timed, taps end by the clock and each such end is recorded.
template <int Count>
void readLatches(Latch (&latches)[Count], const bool (&ended)[Count], bool timed,
                 bool (&down)[Count], RecordedKind tapEnd) {
  Uint32 now = SDL_GetTicks();
  int timedOut[Count];
  int timedOutCount = 0;
  {
    std::lock_guard<std::mutex> lock(watchedMutex);
    for (int i = 0; i < Count; ++i) {
      if (ended[i]) latches[i].pressed = false;
      bool wasPressed = latches[i].pressed;
      down[i] = latches[i].read(now, timed);
      if (wasPressed && !latches[i].pressed) timedOut[timedOutCount++] = i;
    }
  }
  for (int i = 0; i < timedOutCount; ++i) recordTapEnd(tapEnd, timedOut[i]);
}

}  // namespace

void startWatchingInput() {
  {
    std::lock_guard<std::mutex> lock(watchedMutex);
    watched = WatchedState{};
  }
  if (!watching) {
    SDL_AddEventWatch(watchEvent, nullptr);
    watching = true;
  }
}

void stopWatchingInput() {
  if (watching) {
    SDL_DelEventWatch(watchEvent, nullptr);
    watching = false;
  }
}

void refreshInputEvents() {
  RecordedEvent event;
  while (nextDueDeviceEvent(&event)) {
    std::lock_guard<std::mutex> lock(watchedMutex);
    applyEvent(event);
  }
  if (takeReplayFinished()) letGoOfReplayedInput();
  if (SDL_WasInit(SDL_INIT_EVENTS) != 0) SDL_PumpEvents();
  countInputRead();
}

void latchKeyboard(uint8_t state[kScanCodeCount]) {
  bool keyTapsEnded[kScanCodeCount];
  bool buttonTapsEnded[3];
  bool untimed = takeReplayedTapEnds(keyTapsEnded, buttonTapsEnded);
  {
    // A button's tap that ends at this read ends for the button reads that follow as well.
    std::lock_guard<std::mutex> lock(watchedMutex);
    for (int b = 0; b < 3; ++b) {
      if (buttonTapsEnded[b]) watched.buttons[b].pressed = false;
    }
  }
  bool down[kScanCodeCount];
  readLatches(watched.keys, keyTapsEnded, !untimed, down, RecordedKind::kKeyTapEnd);
  for (int i = 0; i < kScanCodeCount; ++i) state[i] = down[i] ? 0x80 : 0;
}

int typedCharacter(int scanCode) {
  if (scanCode < 0 || scanCode >= kScanCodeCount) return 0;
  std::lock_guard<std::mutex> lock(watchedMutex);
  return watched.typed[scanCode];
}

void takeMouseMotion(int* dx, int* dy, int* wheel) {
  std::lock_guard<std::mutex> lock(watchedMutex);
  *dx = watched.motionX;
  *dy = watched.motionY;
  *wheel = watched.wheel;
  watched.motionX = 0;
  watched.motionY = 0;
  watched.wheel = 0;
}

void latchMouseButtons(bool down[3]) {
  bool keyTapsEnded[kScanCodeCount];
  bool buttonTapsEnded[3];
  bool untimed = takeReplayedTapEnds(keyTapsEnded, buttonTapsEnded);
  {
    std::lock_guard<std::mutex> lock(watchedMutex);
    for (int code = 0; code < kScanCodeCount; ++code) {
      if (keyTapsEnded[code]) watched.keys[code].pressed = false;
    }
  }
  bool buttons[3];
  readLatches(watched.buttons, buttonTapsEnded, !untimed, buttons, RecordedKind::kButtonTapEnd);
  for (int i = 0; i < 3; ++i) down[i] = buttons[i];
}

}  // namespace kestrum::platform

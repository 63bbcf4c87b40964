// Joysticks and their force feedback on SDL2: the table of open sticks (those plugged in later
// join at the end), their axes, buttons and first hat in the runtime's terms, the one force
// effect of each, and the virtual sticks that tests drive. Every reading passes the input door:
// recorded when it changed, answered from the recording while a replay runs (the force
// effects and the virtual sticks' setters are no readings and always reach the devices).
// Needs: SDL2 joystick and haptic subsystems, the force-effect rule, the input door.
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/force_effect.h"
#include "platform/input_devices.h"
#include "platform/input_door.h"

namespace kestrum::platform {

namespace {

bool subsystemsStarted = false;

// The SDL calls behind a joystick's one force effect.
class HapticDevice final : public EffectDevice<SDL_HapticEffect> {
 public:
  explicit HapticDevice(SDL_Haptic* haptic) : haptic_(haptic) {}
  int create(const SDL_HapticEffect& effect) override {
    return SDL_HapticNewEffect(haptic_, const_cast<SDL_HapticEffect*>(&effect));
  }
  bool update(int id, const SDL_HapticEffect& effect) override {
    return SDL_HapticUpdateEffect(haptic_, id, const_cast<SDL_HapticEffect*>(&effect)) == 0;
  }
  bool run(int id) override { return SDL_HapticRunEffect(haptic_, id, 1) == 0; }
  void destroy(int id) override { SDL_HapticDestroyEffect(haptic_, id); }

 private:
  SDL_Haptic* haptic_;
};

struct OpenJoystick {
  SDL_Joystick* joystick = nullptr;
  SDL_Haptic* haptic = nullptr;
  ForceEffect<SDL_HapticEffect> force;
  SDL_JoystickID id = -1;
  int deviceIndex = -1;  // for the virtual joystick setters
};

OpenJoystick joysticks[kJoystickCapacity];
int joystickCount = 0;

bool validJoystick(int index) {
  return index >= 0 && index < joystickCount && joysticks[index].joystick != nullptr;
}

bool alreadyOpen(SDL_JoystickID id) {
  for (int i = 0; i < joystickCount; ++i) {
    if (joysticks[i].id == id) return true;
  }
  return false;
}

void openNewJoysticks() {
  if (!subsystemsStarted) return;
  SDL_JoystickUpdate();
  int present = SDL_NumJoysticks();
  for (int device = 0; device < present && joystickCount < kJoystickCapacity; ++device) {
    if (alreadyOpen(SDL_JoystickGetDeviceInstanceID(device))) continue;
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    if (joystick == nullptr) continue;
    OpenJoystick& entry = joysticks[joystickCount++];
    entry.joystick = joystick;
    entry.id = SDL_JoystickInstanceID(joystick);
    entry.deviceIndex = device;
    entry.haptic = SDL_HapticOpenFromJoystick(joystick);  // null without force feedback
  }
}

// Hundredths of degrees clockwise from up, as the hat's direction bits give it.
uint32_t hatAngle(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP:
      return 0;
    case SDL_HAT_RIGHTUP:
      return 4500;
    case SDL_HAT_RIGHT:
      return 9000;
    case SDL_HAT_RIGHTDOWN:
      return 13500;
    case SDL_HAT_DOWN:
      return 18000;
    case SDL_HAT_LEFTDOWN:
      return 22500;
    case SDL_HAT_LEFT:
      return 27000;
    case SDL_HAT_LEFTUP:
      return 31500;
    default:
      return 0xFFFFFFFFu;
  }
}

}  // namespace

void startJoysticks() {
  if (!subsystemsStarted) {
    // Joysticks deliver their events and update their state only while events are pumped.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    subsystemsStarted = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    if (subsystemsStarted) SDL_InitSubSystem(SDL_INIT_HAPTIC);
  }
  openNewJoysticks();
}

void stopJoysticks() {
  for (int i = 0; i < joystickCount; ++i) {
    if (joysticks[i].haptic != nullptr) {
      HapticDevice device(joysticks[i].haptic);
      joysticks[i].force.release(device);
      SDL_HapticClose(joysticks[i].haptic);
    }
    if (joysticks[i].joystick != nullptr) SDL_JoystickClose(joysticks[i].joystick);
    joysticks[i] = OpenJoystick{};
  }
  joystickCount = 0;
  if (subsystemsStarted) {
    SDL_QuitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_JOYSTICK);
    subsystemsStarted = false;
  }
}

namespace {

std::string liveJoystickName(int index) {
  if (!validJoystick(index)) return std::string();
  const char* name = SDL_JoystickName(joysticks[index].joystick);
  return name != nullptr ? std::string(name) : std::string();
}

bool readLiveJoystick(int index, JoystickSample* sample) {
  std::memset(sample, 0, sizeof *sample);
  for (uint32_t& hat : sample->hats) hat = 0xFFFFFFFFu;
  if (!validJoystick(index)) return false;
  SDL_JoystickUpdate();
  SDL_Joystick* joystick = joysticks[index].joystick;
  if (SDL_JoystickGetAttached(joystick) != SDL_TRUE) return false;
  int axes = std::min(SDL_JoystickNumAxes(joystick), 8);
  for (int i = 0; i < axes; ++i) sample->axes[i] = SDL_JoystickGetAxis(joystick, i);
  int hats = std::min(SDL_JoystickNumHats(joystick), 4);
  for (int i = 0; i < hats; ++i) sample->hats[i] = hatAngle(SDL_JoystickGetHat(joystick, i));
  int buttons = std::min(SDL_JoystickNumButtons(joystick), 32);
  for (int i = 0; i < buttons; ++i) {
    sample->buttons[i] = SDL_JoystickGetButton(joystick, i) != 0 ? 0x80 : 0;
  }
  return true;
}

}  // namespace

int openJoystickCount() {
  countInputRead();
  int replayed = 0;
  if (replayedJoystickCount(&replayed)) return replayed;
  openNewJoysticks();
  for (int i = 0; i < joystickCount; ++i) noteJoystickOpened(i, liveJoystickName(i));
  return joystickCount;
}

bool readJoystickDevice(int index, JoystickSample* sample) {
  countInputRead();
  bool present = false;
  if (replayedJoystick(index, sample, &present)) return present;
  present = readLiveJoystick(index, sample);
  noteJoystickSample(index, present, *sample);
  return present;
}

std::string joystickDeviceName(int index) {
  std::string name;
  if (replayedJoystickName(index, &name)) return name;
  return liveJoystickName(index);
}

bool playConstantForce(int index, const ConstantForce& force) {
  if (!validJoystick(index) || joysticks[index].haptic == nullptr) return false;
  SDL_Haptic* haptic = joysticks[index].haptic;
  if ((SDL_HapticQuery(haptic) & SDL_HAPTIC_CONSTANT) == 0) return false;
  SDL_HapticStopAll(haptic);
  SDL_HapticEffect effect;
  std::memset(&effect, 0, sizeof effect);
  effect.type = SDL_HAPTIC_CONSTANT;
  effect.constant.direction.type = SDL_HAPTIC_CARTESIAN;
  effect.constant.direction.dir[0] = force.directionX;
  effect.constant.direction.dir[1] = force.directionY;
  effect.constant.length = force.durationMs;
  // 10000 is full strength in the runtime's scale, 32767 in SDL's.
  long level = static_cast<long>(std::clamp(force.magnitude, 0, 10000)) * 32767 / 10000;
  effect.constant.level = static_cast<Sint16>(level);
  HapticDevice device(haptic);
  return joysticks[index].force.play(device, effect);
}

int attachVirtualJoystick(const char* name, int axes, int buttons, int hats) {
  if (!subsystemsStarted) {
    subsystemsStarted = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    if (subsystemsStarted) SDL_InitSubSystem(SDL_INIT_HAPTIC);
  }
  if (!subsystemsStarted) return -1;
  SDL_VirtualJoystickDesc desc;
  std::memset(&desc, 0, sizeof desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = static_cast<Uint16>(axes);
  desc.nbuttons = static_cast<Uint16>(buttons);
  desc.nhats = static_cast<Uint16>(hats);
  desc.name = name;
  return SDL_JoystickAttachVirtualEx(&desc);
}

void detachVirtualJoystick(int deviceIndex) { SDL_JoystickDetachVirtual(deviceIndex); }

void setVirtualJoystickAxis(int index, int axis, int16_t value) {
  if (validJoystick(index)) SDL_JoystickSetVirtualAxis(joysticks[index].joystick, axis, value);
}

void setVirtualJoystickButton(int index, int button, bool pressed) {
  if (validJoystick(index)) {
    SDL_JoystickSetVirtualButton(joysticks[index].joystick, button, pressed ? 1 : 0);
  }
}

void setVirtualJoystickHat(int index, int hat, int direction) {
  if (validJoystick(index)) {
    SDL_JoystickSetVirtualHat(joysticks[index].joystick, hat, static_cast<Uint8>(direction));
  }
}

}  // namespace kestrum::platform

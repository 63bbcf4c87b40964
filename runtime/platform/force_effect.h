// The force-feedback effect of one joystick: uploaded to the device once and updated in place
// from then on. A device holds only a few effects (often 16, sometimes 1), so uploading a new
// one for every force the game asks for fills it after a few calls and every later force fails.
// The device's calls are a hook, so that the rule is tested without a force-feedback device.
// Needs: nothing.
#pragma once

namespace kestrum::platform {

// What the rule needs of a device, for one kind of effect description.
template <typename Effect>
struct EffectDevice {
  virtual ~EffectDevice() = default;
  // Uploads a new effect: its id, or a negative number when the device has no room.
  virtual int create(const Effect& effect) = 0;
  // Replaces the uploaded effect id by effect; false when the device refuses.
  virtual bool update(int id, const Effect& effect) = 0;
  // Starts effect id once; false when the device refuses.
  virtual bool run(int id) = 0;
  virtual void destroy(int id) = 0;
};

template <typename Effect>
class ForceEffect {
 public:
  // Plays effect on device, through the one uploaded effect. When the device refuses the
  // update (some drivers do while the effect runs), the old effect is removed and a new one
  // uploaded in its place.
  bool play(EffectDevice<Effect>& device, const Effect& effect) {
    if (id_ >= 0 && !device.update(id_, effect)) release(device);
    if (id_ < 0) id_ = device.create(effect);
    return id_ >= 0 && device.run(id_);
  }
  // Removes the uploaded effect, before the device is closed.
  void release(EffectDevice<Effect>& device) {
    if (id_ >= 0) device.destroy(id_);
    id_ = -1;
  }

 private:
  int id_ = -1;
};

}  // namespace kestrum::platform

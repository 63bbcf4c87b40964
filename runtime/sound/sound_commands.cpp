// The BASIC sound commands: argument conversion, the clamps and the handles over the slots of
// EngineState. Numbers become integers by the saturating rule, so a NaN volume is silent and a
// NaN pan centred; negative slots and handles past the table answer failure, never a read
// outside it.
// Needs: EngineState, the sound slots, the media resolver.
#include "sound/sound_commands.h"

#include <algorithm>
#include <string>

#include "core/number_conversion.h"
#include "engine/engine_state.h"
#include "files/media_resolver.h"
#include "sound/sound_system.h"

namespace kestrum {

namespace {

constexpr int kHighestCommandSlot = 127;

// The slot number a command reaches, or -1: above 127 is 127, below 0 is none, and there are
// no slots before start-up.
int commandSlot(double slot) {
  int number = std::min(saturateToInt32(slot), kHighestCommandSlot);
  if (number < 0 || engine.soundSlots == nullptr) return -1;
  return number;
}

}  // namespace

double loadSoundFile(const BasicString& path, double slot, double channels) {
  int number = commandSlot(slot);
  if (number < 0 || engine.sound == nullptr) return 0.0;
  // An unresolved name goes to the loader as the resolver left it, and fails there.
  std::string file = path.cString();
  resolveMediaFile(generalMediaResolver(), path.cString(), file);
  return loadSound(engine.soundSlots[number], *engine.sound, file.c_str(),
                   saturateToInt32(channels)) == 1
             ? 1.0
             : 0.0;
}

double playSoundEffect(double slot, double pan, double volume) {
  int number = commandSlot(slot);
  if (number < 0) return -1.0;
  int32_t panLevel = saturateToInt32(std::clamp(pan, -1.0, 1.0) * 10000.0);
  int32_t percent = saturateToInt32(std::clamp(volume * 100.0, 0.0, 100.0));
  int channel = playSound(engine.soundSlots[number], panLevel, percent, false);
  if (channel < 0) return channel;
  return static_cast<double>(number * 256 + channel);
}

double isSoundPlaying(double handle) {
  int32_t number = saturateToInt32(handle);
  if (number < 0 || engine.soundSlots == nullptr) return 0.0;
  int slot = number >> 8;
  if (slot >= kSoundSlotCount) return 0.0;
  return isChannelPlaying(engine.soundSlots[slot], number & 255) ? 1.0 : 0.0;
}

void stopAllSounds() {
  if (engine.soundSlots == nullptr) return;
  for (int slot = 0; slot <= kHighestCommandSlot; ++slot) stopSlot(engine.soundSlots[slot]);
}

}  // namespace kestrum

// Creating, starting and destroying the one SoundSystem of EngineState and its slot table.
// Needs: EngineState, SoundSystem.
#include "sound/sound_lifecycle.h"

#include "engine/engine_state.h"
#include "sound/sound_system.h"

namespace kestrum::sound {

void create() {
  if (engine.sound == nullptr) engine.sound = new SoundSystem;
  // Constructed in index order; delete[] destroys them in the reverse order.
  if (engine.soundSlots == nullptr) engine.soundSlots = new SoundSlot[kSoundSlotCount];
}

void start() {
  if (engine.sound != nullptr) engine.sound->startSound(engine.windowHandle);
}

void stop() {
  if (engine.soundSlots != nullptr) {
    // Each slot releases its voices under the device lock: the callback may still be mixing.
    SoundSlot* slots = engine.soundSlots;
    engine.soundSlots = nullptr;
    delete[] slots;
  }
  if (engine.sound != nullptr) {
    SoundSystem* system = engine.sound;
    engine.sound = nullptr;
    system->stopSound();
    delete system;
  }
}

}  // namespace kestrum::sound

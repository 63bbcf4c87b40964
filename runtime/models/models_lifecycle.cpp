// Emptying the model slots at the program stop.
// Needs: the slots.
#include "models/models_lifecycle.h"

#include "models/model_slots.h"

namespace kestrum::models {

void stop() { clearAllSlots(); }

}  // namespace kestrum::models

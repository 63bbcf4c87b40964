// The one EngineState of the process.
#include "engine/engine_state.h"

namespace kestrum {

EngineState engine;

}  // namespace kestrum

// The model slots' place in the runtime's life. The table exists from the start (nothing to
// create); the program stop empties every slot while GL still exists, so that the parts' buffers
// and the slots' textures are released through the 3D engine's GL door before the context goes.
// Needs: the slots.
#pragma once

namespace kestrum::models {

// Program stop, before the renderer is destroyed: clears every slot (releasing its GL objects)
// and ends any model under construction.
void stop();

}  // namespace kestrum::models

// The 3D engine's places in the runtime's life: created on the renderer by start-up, right
// after the renderer's context; at every frame, the open shadow pass is finished before the
// swap, and after it the model mipmapping flag and the shader selection start again from none.
// The program stop leaves it alone: the engine lives until the process ends.
// Needs: EngineState, the renderer, the 3D engine.
#pragma once

namespace kestrum::gfx3d {

// Start-up, after the renderer exists: the engine on it, into EngineState. Without a renderer
// there is no engine and every 3D command does nothing.
void create();
// Frame presentation, before the swap: finishes an open shadow pass.
void atFrameEnd();
// Frame presentation, after the swap and the 2D reset: no model mipmapping, no shader.
void atFrameStart();

}  // namespace kestrum::gfx3d

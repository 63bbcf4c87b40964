// The 2D subsystem's place in the runtime's life: every frame starts with the persistent
// background image drawn over the reset screen. Its tables belong to the renderer, which
// releases them.
// Needs: EngineState, the renderer.
#pragma once

namespace kestrum::gfx2d {

// After the swap and the renderer's reset: background image 0, when there is one.
void atFrameStart();

}  // namespace kestrum::gfx2d

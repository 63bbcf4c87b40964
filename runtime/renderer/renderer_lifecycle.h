// The renderer's places in the runtime's life: created with its GL context by start-up (after
// the window), reset at the start of every frame, destroyed by the program stop.
// Needs: EngineState, the renderer.
#pragma once

namespace kestrum::renderer {

// Start-up: the renderer and the GL context for the main window, at the start-up settings'
// size and frame rate, into EngineState. False, with no renderer left, when the system gives
// no GL context.
bool create();
// Start-up: the display mode of the start-up settings (full screen or windowed).
void start();
// After the swap: blending off, drawing alpha 1, white, the full viewport.
void atFrameStart();
// Program stop: empties every slot while the context exists, leaves full screen and deletes
// the context.
void stop();

}  // namespace kestrum::renderer

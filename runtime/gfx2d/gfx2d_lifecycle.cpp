// The 2D subsystem's start of frame.
// Needs: EngineState, the renderer, background images.
#include "gfx2d/gfx2d_lifecycle.h"

#include "engine/engine_state.h"
#include "gfx2d/backgrounds.h"
#include "renderer/opengl_varizevu.h"

namespace kestrum::gfx2d {

void atFrameStart() {
  if (engine.renderer != nullptr) drawBackground(*engine.renderer, 0);
}

}  // namespace kestrum::gfx2d

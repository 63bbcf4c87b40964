// setViewport: the 2D viewport, after the 3D engine's open shadow pass is finished, since the
// pass darkens what it covers through the viewport it was opened in.
// Needs: EngineState, the renderer.
#include "core/number_conversion.h"
#include "engine/engine_state.h"
#include "frame/frame_commands.h"
#include "gfx3d/varizevu3d.h"
#include "renderer/opengl_varizevu.h"

namespace kestrum {

void setViewport(double x, double y, double width, double height) {
  if (engine.renderer == nullptr) return;
  if (engine.engine3D != nullptr) engine.engine3D->setShadowPass(0);
  engine.renderer->applyViewport(saturateToInt32(x), saturateToInt32(y), saturateToInt32(width),
                                 saturateToInt32(height));
}

}  // namespace kestrum

// Creating the 3D engine and its per-frame resets.
// Needs: EngineState, the 3D engine and its shader table, the models' GL door.
#include "gfx3d/gfx3d_lifecycle.h"

#include "engine/engine_state.h"
#include "gfx3d/model_graphics_gl.h"
#include "gfx3d/shader_programs.h"
#include "gfx3d/varizevu3d.h"

namespace kestrum::gfx3d {

void create() {
  if (engine.renderer == nullptr || engine.engine3D != nullptr) return;
  engine.engine3D = new Varizevu3D(engine.renderer);
  // The models reach GL through this door for as long as the process runs; like the engine, it
  // is never destroyed, since slots may still be cleared while the process ends.
  installModelGraphics(new GLModelGraphics(*engine.renderer));
}

void atFrameEnd() {
  if (engine.engine3D != nullptr) engine.engine3D->setShadowPass(0);
}

void atFrameStart() {
  Varizevu3D* engine3D = engine.engine3D;
  if (engine3D == nullptr) return;
  engine3D->modelMipmapping = 0;
  useShader(*engine3D, -1);
}

}  // namespace kestrum::gfx3d

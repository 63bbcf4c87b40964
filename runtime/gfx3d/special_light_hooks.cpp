// The special light's hooks into model drawing: the switch and position are kept; the effects
// themselves do nothing yet.
// Needs: the engine.
#include "gfx3d/special_light_hooks.h"

#include "gfx3d/varizevu3d.h"

namespace kestrum {

void setSpecialLight(Varizevu3D& engine3D, int32_t index, float x, float y, float z, float spot) {
  bool on = spot != 0.0f;
  engine3D.specialLightOn = on ? 1 : 0;
  engine3D.specialLightPosition[0] = x;
  engine3D.specialLightPosition[1] = y;
  engine3D.specialLightPosition[2] = z;
  if (index == -3) {
    engine3D.specialLightKind = 3;
    engine3D.setShadowPass(on ? 1 : 0);
  } else {
    engine3D.specialLightKind = index == -1 ? 1 : 2;
  }
}

bool prepareSpecialLight(SpecialLightDraw& /*draw*/) { return true; }

void writeSpecialLightValues(SpecialLightDraw& /*draw*/) {}

bool setUpSpecialLightTextures(SpecialLightDraw& /*draw*/, const MeshVertex* /*arrays*/) {
  return false;
}

void drawSpecialLightOutline(SpecialLightDraw& /*draw*/) {}

}  // namespace kestrum

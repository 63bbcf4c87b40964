// The eight GL lights, the headlight, fog and sphere mapping of the 3D scene.
//
// A light is GL light (index & 7): a headlight (no position and no direction: it shines from
// the viewer along the view), a directional light (spot 180), a spot light (spot up to 90, the
// cone's half-angle in degrees) or a point light (any other spot); spot 0 switches it off, and
// the last light switched off switches lighting off. Positions and directions are in the world
// of the camera set when the light is set: GL carries them through the model-view matrix of
// that moment, so a light set before setCamera stays where it is relative to the viewer.
// Lights keep their settings in GL from one frame to the next; begin3D switches lighting off
// and forgets which lights the frame has set, and a setLight switches it on again.
// Needs: the engine (light mask, near and far planes, debug drawing), GL.
#pragma once

#include <cstdint>

namespace kestrum {

class Varizevu3D;

struct LightSettings {
  int32_t index;
  int32_t colour;  // packed: red + green * 256 + blue * 65536
  float position[3];
  float direction[3];
  float spot;
};

// A GL light (index >= 0). With debug set, a point light or spot light also draws its markers:
// a point of size 40 at its position, and for a spot a line 500 long along its direction.
void setGlLight(Varizevu3D& engine3D, const LightSettings& light, bool debug);

// Light index shining from the viewer along the view, in colour.
void setHeadlight(Varizevu3D& engine3D, int32_t index, int32_t colour);

// Fog: colour -1 switches it off. Otherwise mode 0 is linear fog from start to end (both 0:
// the near and far planes of the last begin3D), any other mode exponential fog of density start.
void setFog(Varizevu3D& engine3D, int32_t colour, int32_t mode, float start, float end);

// Sphere-map environment texturing of the models drawn next (and normals passed for it).
void setSphereMapping(Varizevu3D& engine3D, bool on);

}  // namespace kestrum

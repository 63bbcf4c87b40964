// Stencil shadows: the shadow pass and the shadow volumes drawn into it.
//
// A shadow frame: the lit scene is drawn; setLight(-3, ..., spot not 0) opens the pass (colour
// and depth writes off, the stencil cleared); every model drawn then is a shadow caster and
// only adds its volume to the stencil; closing the pass (setLight -3 with spot 0, begin3D,
// leave3D, a 2D viewport, the end of the frame) halves the brightness of every pixel whose
// stencil is not 0, clears the stencil and leaves the renderer in 2D over the whole screen.
//
// A volume is the part of space the caster hides from the light: the caster's triangles that
// face the light (the near cap), and a quad from each silhouette edge away from the light to
// infinity (points with w = 0, beyond any far plane). Its outside runs clockwise everywhere, so
// it is drawn with clockwise front faces whatever culling the game chose (counter-clockwise for
// a mirrored placement), and the game's culling is back afterwards. The count is z-pass: the
// front faces in front of a pixel add one (saturating), the back faces subtract one, so a pixel
// behind more front faces than back faces is inside a volume. Counting from the eye, this goes
// wrong while the camera itself is inside a volume (in a caster's shadow): the pixels it sees
// are then counted one short and come out unshadowed or inverted.
//
// The pass is a state of GL that lasts between draws, so opening it sets that state outright;
// every volume and the darkening are drawn inside a GL state guard.
// Needs: the engine, the model records, the edge table, the vertex blending and buffers, the
// renderer (state guard, viewport, screen size), GL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx3d/frame_choice.h"
#include "models/mesh_records.h"

namespace kestrum {

class Varizevu3D;
class OpenGLVarizevu;

// A corner of a volume: w = 1 for a point, w = 0 for a direction (a point at infinity).
struct VolumeVertex {
  float x;
  float y;
  float z;
  float w;
};

// The volume of the first triangleCount triangles of a list (three vertices each) whose facing
// and silhouettes for light were computed, as independent triangles: for every silhouette edge
// from corner i to corner j of a triangle, the quad Pj, Pi, Pi away, Pj away as two triangles;
// then every triangle that faces the light as it is. A point away is (P - light, 0).
void buildShadowVolume(const MeshVertex* triangles, size_t triangleCount,
                       const std::vector<EdgeRecord>& edges, const std::vector<uint8_t>& facing,
                       const float (&light)[3], std::vector<VolumeVertex>& out);

// Opens the pass: flat shading, colour and depth writes off, stencil test on with function
// ALWAYS and operation INVERT on depth pass, the stencil cleared (a first frame's stencil holds
// anything).
void openShadowPass();
// Closes it: the pixels with a stencil value halved in brightness (when the context has a
// stencil buffer at all; without one every pixel would pass the test), colour and depth writes
// back, 2D over the whole screen, smooth shading, depth function LESS, the stencil test off and
// the stencil cleared, back faces culled, blending off, drawing alpha 1 and colour white.
void closeShadowPass(OpenGLVarizevu& renderer);

// Adds the volume of part, as it is drawn now (frames blended as drawPart blends them, placed by
// the transform stack) for a light at light in the part's space, to the open pass. The part's
// edge table must be built.
void drawShadowVolume(Varizevu3D& engine3D, MeshObjectX& part, const FrameChoice& frames,
                      const float (&light)[3]);

}  // namespace kestrum

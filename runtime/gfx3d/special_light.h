// The special light's effects on drawn models, and the hooks of special_light_hooks.h that
// apply them (stencil shadows are in stencil_shadows.h):
// - bump mapping (setLight -1): every vertex carries the direction to the light in its tangent
//   space as a colour, (tangent.L, binormal.L, normal.L) * 0.5 + 0.5, and texture unit 0 takes
//   the dot product of that colour with the normal map's texel (the DOT3 combiner); unit 1
//   multiplies in the colour texture. With setModelTextures(a, b) the normal map is b and the
//   colour texture a. The GL lights are off for such a draw: lighting would replace the colour
//   the combiner reads.
// - cel shading (any other negative index): a ramp texture of 16 intensities per colour of the
//   part's colour table, looked up on unit 1 by s = N.L clamped to 0.05 .. 0.95 and
//   t = the vertex's row, over the game's texture on unit 0; then a black outline: the model's
//   back faces drawn again, inflated along their normals by a width that grows with the
//   distance from the camera, and left out once it would exceed an eighth of the model's
//   radius. The outline needs culling (setCulling not 0).
// The light is taken into the model's space through the inverse of its whole placement, so a
// scaled model is lit from where the light is.
// Needs: the engine, the model records and normals, the renderer (binding, entry points, state
// guard), the vertex buffers, the stencil shadows, GL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx3d/matrix_math.h"
#include "models/mesh_records.h"

namespace kestrum {

class Varizevu3D;

// --- The ramp ------------------------------------------------------------------------------
inline constexpr int32_t kRampWidth = 16;
// The intensities of a ramp row, darkest first.
inline constexpr uint8_t kRampIntensities[kRampWidth] = {100, 160, 160, 160, 160, 160, 160, 207,
                                                         255, 255, 255, 255, 255, 255, 255, 255};
// Only this many rows can be used: a vertex names its colour with one byte.
inline constexpr size_t kRampRowsUsable = 256;

// The ramp's height for a colour table of colourCount entries: the smallest power of two that
// holds them (at least 1, at most 256). rampScale is 1 / height.
int32_t rampHeightFor(size_t colourCount);

// The ramp's texels, RGBA bytes, row r (from t = 0) for colour-table entry r, or entry 0 beyond
// the table: each channel of a colour times the intensity / 255 (integers), alpha 255; an entry
// without colour (a code) and an empty table give the intensity itself.
std::vector<uint8_t> rampTexels(const std::vector<uint32_t>& colours, int32_t height);

// --- Per-vertex values -----------------------------------------------------------------------

// light carried into the space of a model placed by model: by model's inverse, or when it has
// none (a scale of 0) by its rotation undone and its translation taken back.
void lightInModelSpace(const Matrix4d& model, const float (&light)[3], float (&out)[3]);

// With L the normalised direction from each vertex to light (a length whose square is at most
// 1e-7 stays as it is):
// the work vector = (tangent.L, binormal.L, normal.L) * 0.5 + 0.5;
void writeBumpVectors(std::vector<MeshVertex>& vertices, const float (&light)[3]);
// binormal[0] = N.L clamped to 0.05 .. 0.95 (N the normalised normal), binormal[1] =
// (colour index + 0.5) * rampScale.
void writeRampCoordinates(std::vector<MeshVertex>& vertices, const float (&light)[3],
                          float rampScale);

// --- The outline -----------------------------------------------------------------------------

// How far the outline is pushed out (model units) for a model placed by model and shown as
// frame shown, or 0 when it is left out: the eye's distance from the frame's centre (the eye
// taken into the model's space as a rigid motion) times cullTangent times 0.003, divided by the
// square of every open transform level's y scale; left out beyond an eighth of the frame's
// radius, at least 1e-7.
float outlineWidth(const Varizevu3D& engine3D, const Matrix4d& model, const MeshFrame& shown);

}  // namespace kestrum

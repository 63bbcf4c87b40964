// Building a model in code, vertex by vertex: begin in a slot, add vertices and strip markers,
// end. The vertices go to frame 0's input list of the slot's one part, which starts with a strip
// marker, so that a plain run of vertices is a triangle strip; a vertex whose colour is a code
// (-1 independent triangles, -3 a fan) is a marker too. Ending packs the input, gives it normals
// by the smoothing mode and builds it.
// One model at a time is under construction; beginning another abandons the first, and clearing
// or loading its slot ends it.
// Needs: the slots, packing, normals, decoding.
#pragma once

#include <cstdint>

namespace kestrum {

// The smoothing mode of models ended from now on, and of the bump-mapping light: 0 keeps the
// normals as built (zero vectors), 1 computes flat normals, 2 smooth ones; other values act as 0.
// 2 at start.
int32_t smoothingMode();
void setSmoothingModeValue(int32_t mode);

// Starts a model in slot (0 .. 4095; the caller checks): its parts are cleared (their memory
// kept for the new model) and its textures released; it gets one part with one frame whose input
// holds a strip marker.
void beginModelIn(int32_t slot);

// Appends a vertex with that position, texture coordinate and colour (normal 0; red, green,
// blue from the colour's bytes, 1 for a code); nothing without a model under construction.
void addModelInputVertex(float x, float y, float z, float u, float v, uint32_t colour);

// Appends a strip marker; nothing without a model under construction.
void addModelStripMarker();

// Ends the construction: the slot counts as loaded. With more than two input vertices (the
// first marker included) the part is packed, given normals by the smoothing mode, built and
// bounded; otherwise it is cleared. Nothing without a model under construction.
void endModelConstruction();

}  // namespace kestrum

// The game's model commands: loading and saving model files, building a model in code, and
// reading a model's triangles back. Slots are 0 .. 4095; a command given another slot records
// error 7 and ends the program.
// Needs: the slots, the builder, the model file writer, the media resolver.
#pragma once

#include "core/basic_array.h"
#include "core/basic_string.h"

namespace kestrum {

// Loads a model file (".ddd", a "DDDA" text or a ";DDW" description), found through the media
// resolver, into slot. 1 on success; 0 when the name cannot be resolved (the slot is then left
// as it was) or the file is refused (the slot is then empty).
double loadModel(const BasicString& name, double slot);

// Writes the first part of slot as a ".ddd" file, replacing an old file only once the new one
// is whole. 1 when written; 0 when the slot holds no packed model or the file cannot be written.
double saveModel(const BasicString& name, double slot);

// Building a model in code: begin in a slot, add vertices (a plain run of them is a triangle
// strip; newModelStrip starts another; a vertex with colour -1 starts independent triangles and
// one with -3 a fan), end. Vertices and strips without a model begun are ignored, as is an end.
void beginModel(double slot);
void addModelVertex(double x, double y, double z, double u, double v, double colour);
void newModelStrip();
void endModel();

// How endModel gives a model its normals: 0 as built (zero), 1 flat, 2 smooth (the start-up
// value). The mode is the argument truncated, modulo 3 with the sign of the argument; negative
// modes act as 0.
void setSmoothingMode(double mode);

// The number of triangles of frame 0 over all parts of slot; 0 for an empty slot.
double getTriangleCount(double slot);

// Dimensions array to 3 x 6 and fills rows 0 .. 2 with x, y, z, u, v, colour of the three
// triangle vertices starting at vertex index (triangle t starts at 3t), counted through the
// given frame's triangle lists part after part. v is the one drawing uses: the negated v of the
// model file (or of addModelVertex). Outside those lists (a negative frame or index, a frame
// past every part's frames, fewer than three vertices left in the part) the rows stay 0.
void getTriangle(double slot, double frame, double index, BasicArray& array);

}  // namespace kestrum

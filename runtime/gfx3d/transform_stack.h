// The object transform stack: 16 levels, each with extra matrices, a position, rotations and a
// scale, and the one composition of them that model drawing, collisions and shadows share.
//
// Order: for each level from 0 up to the open one, the level multiplies by its extra matrices
// in the order added, translates by its position, applies its rotations from the last added to
// the first, and scales. Read from the vertex outward: a vertex is scaled, turned by the first
// rotation first, moved, then carried by the extra matrices, then by the level below.
// Needs: matrix_math.h.
#pragma once

#include <cstdint>

#include "gfx3d/matrix_math.h"

namespace kestrum {

inline constexpr int kTransformLevelCount = 16;
inline constexpr int kLevelRotationCount = 16;
inline constexpr int kLevelMatrixCount = 16;

struct LevelRotation {
  float angle;  // degrees
  float x;
  float y;
  float z;
};

struct TransformLevel {
  int32_t matrixCount;
  int32_t rotationCount;
  LevelRotation rotations[kLevelRotationCount];
  float scale[3];
  float position[3];
  float matrices[kLevelMatrixCount][16];  // column-major, as GL takes them
};

// A fresh level: no matrices, no rotations, scale (1, 1, 1), position (0, 0, 0).
void resetLevel(TransformLevel& level);
// Appends a rotation; false (ignored) when the level already holds 16.
bool appendRotation(TransformLevel& level, float angle, float x, float y, float z);
// Appends a column-major matrix; false (ignored) when the level already holds 16.
bool appendMatrix(TransformLevel& level, const float (&matrix)[16]);

// One level's own matrix, in the order above.
Matrix4d levelMatrix(const TransformLevel& level);
// Levels 0 .. topLevel composed from level 0 outward: the model matrix that takes a vertex of a
// model into the space the camera matrix works on. topLevel is clamped to the stack.
Matrix4d composeTransformStack(const TransformLevel* levels, int topLevel);

}  // namespace kestrum

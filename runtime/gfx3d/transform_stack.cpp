// The transform levels' contents and their composition.
// Needs: matrix_math.h.
#include "gfx3d/transform_stack.h"

#include <algorithm>
#include <cstring>

namespace kestrum {

// Only the counts are reset; old rotations and matrices stay in their arrays but are no longer
// read.
void resetLevel(TransformLevel& level) {
  level.matrixCount = 0;
  level.rotationCount = 0;
  level.scale[0] = level.scale[1] = level.scale[2] = 1.0f;
  level.position[0] = level.position[1] = level.position[2] = 0.0f;
}

bool appendRotation(TransformLevel& level, float angle, float x, float y, float z) {
  // A count outside 0 .. 15 refuses the append and leaves the level unchanged, so the write never
  // leaves the array.
  if (level.rotationCount < 0 || level.rotationCount >= kLevelRotationCount) return false;
  level.rotations[level.rotationCount++] = LevelRotation{angle, x, y, z};
  return true;
}

bool appendMatrix(TransformLevel& level, const float (&matrix)[16]) {
  if (level.matrixCount < 0 || level.matrixCount >= kLevelMatrixCount) return false;
  std::memcpy(level.matrices[level.matrixCount++], matrix, sizeof matrix);
  return true;
}

namespace {

// m x the level's own matrix.
void applyLevel(Matrix4d& m, const TransformLevel& level) {
  // The counts are clamped again here, so a level whose counts were set out of range still reads
  // only within its arrays.
  int matrices = std::clamp(level.matrixCount, 0, kLevelMatrixCount);
  for (int k = 0; k < matrices; ++k) postMultiply(m, toDoubleMatrix(level.matrices[k]));
  postTranslate(m, level.position[0], level.position[1], level.position[2]);
  int rotations = std::clamp(level.rotationCount, 0, kLevelRotationCount);
  // Going from the last rotation to the first puts the first one nearest the vertex: with A added
  // before B, m becomes m x B x A, so a vertex turns by A first.
  for (int k = rotations - 1; k >= 0; --k) {
    const LevelRotation& r = level.rotations[k];
    postRotate(m, rotationMatrix(r.angle, r.x, r.y, r.z));
  }
  postScale(m, level.scale[0], level.scale[1], level.scale[2]);
}

}  // namespace

Matrix4d levelMatrix(const TransformLevel& level) {
  Matrix4d m = identityMatrix();
  applyLevel(m, level);
  return m;
}

Matrix4d composeTransformStack(const TransformLevel* levels, int topLevel) {
  Matrix4d m = identityMatrix();
  // Only the top is clamped; a negative topLevel composes no level and gives the identity.
  int top = std::min(topLevel, kTransformLevelCount - 1);
  for (int index = 0; index <= top; ++index) applyLevel(m, levels[index]);
  return m;
}

}  // namespace kestrum

// Blending two frames' vertices into the working list.
// Needs: the model records.
#include "gfx3d/vertex_blending.h"

#include <algorithm>
#include <cstring>

namespace kestrum {

// An empty list returns at once, so a possibly null data() pointer never reaches memcpy; every
// other call first copies F's vertices whole.
void blendVertices(const MeshVertex* from, size_t count, const MeshVertex* to, size_t toCount,
                   float blend, float offsetU, float offsetV, MeshVertex* out) {
  if (count == 0) return;
  std::memcpy(out, from, count * sizeof(MeshVertex));
  // A blend of exactly 0 skips the loop, so out holds F's positions and normals unchanged.
  if (blend != 0.0f) {
    // Only the first min(count, toCount) vertices are blended: with F at 6 and T at 4, vertices 4
    // and 5 stay F's.
    size_t blended = std::min(count, toCount);
    for (size_t k = 0; k < blended; ++k) {
      for (int axis = 0; axis < 3; ++axis) {
        // For example, a position of 1 toward 3 with blend 0.25 gives 1 + (3 - 1) * 0.25 = 1.5.
        out[k].position[axis] += (to[k].position[axis] - from[k].position[axis]) * blend;
        out[k].normal[axis] += (to[k].normal[axis] - from[k].normal[axis]) * blend;
      }
    }
  }
  if (offsetU != 0.0f || offsetV != 0.0f) {
    for (size_t k = 0; k < count; ++k) {
      out[k].u += offsetU;
      out[k].v += offsetV;
    }
  }
}

void blendWorkingVertices(const std::vector<MeshVertex>& from, const std::vector<MeshVertex>& to,
                          float blend, float offsetU, float offsetV,
                          std::vector<MeshVertex>& working) {
  // Resized first so that data() has room for from's count of vertices.
  working.resize(from.size());
  blendVertices(from.data(), from.size(), to.data(), to.size(), blend, offsetU, offsetV,
                working.data());
}

}  // namespace kestrum

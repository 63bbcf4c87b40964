// The vertices of a drawn part: frame F's triangle list with each position and normal moved
// toward frame T's by the blend factor, and the texture offset added to u and v; written into
// the part's working list, or straight into the buffer GL draws from.
//
// Every draw starts again from F's vertices, so an offset is added once, not once more per
// frame, and the other fields (u, v, colours, tangents) are F's. Vertex k of F is blended with
// vertex k of T; where T's list is shorter (frames of a file need not have equal counts), F's
// vertex is kept as it is. Blended normals are shorter than 1: drawing lets GL renormalise.
// Needs: the model records.
#pragma once

#include <cstddef>
#include <vector>

#include "models/mesh_records.h"

namespace kestrum {

// out[k] = from[k] blended toward to[k] (k < toCount) by blend, u and v offset, for k below
// count. out may not overlap from or to.
void blendVertices(const MeshVertex* from, size_t count, const MeshVertex* to, size_t toCount,
                   float blend, float offsetU, float offsetV, MeshVertex* out);

// The same into a working list, sized to from's count.
void blendWorkingVertices(const std::vector<MeshVertex>& from, const std::vector<MeshVertex>& to,
                          float blend, float offsetU, float offsetV,
                          std::vector<MeshVertex>& working);

}  // namespace kestrum

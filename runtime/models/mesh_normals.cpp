// Computing normal, tangent and binormal indices from geometry.
// Shared positions are found through a small open-addressing table keyed by the three position
// bytes, so smoothing stays linear in the number of records; the nearest table entry is chosen
// once per shared vertex, since every record of a shared vertex gets the same one.
// Needs: triangle assembly, the normal table, decoding (build).
#include "models/mesh_normals.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "models/normal_table.h"
#include "models/primitive_assembly.h"

namespace kestrum {

namespace {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(float s, const Vec3& a) { return {s * a.x, s * a.y, s * a.z}; }
Vec3 operator/(const Vec3& a, float s) { return {a.x / s, a.y / s, a.z / s}; }
void operator+=(Vec3& a, const Vec3& b) {
  a.x += b.x;
  a.y += b.y;
  a.z += b.z;
}
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Running sums over every triangle that touches one shared vertex. They stay unnormalised until an
// index is chosen, so larger triangles weigh more.
struct SharedVertex {
  Vec3 normal;
  Vec3 tangent;
  Vec3 binormal;
};

// Maps the 24-bit key of a quantised position to its shared vertex.
class PositionTable {
 public:
  // Capacity is the smallest power of two that is at least 16 and at least twice records. For
  // example, 100 records give 256. The table is therefore at most half full, so a probe always
  // reaches an empty slot, and mask_ can replace a modulo.
  explicit PositionTable(size_t records) {
    size_t capacity = 16;
    while (capacity < records * 2) capacity *= 2;
    keys_.assign(capacity, kEmpty);
    values_.resize(capacity);
    mask_ = capacity - 1;
  }

  // The shared vertex of key; next when the key is new (and then recorded as such).
  int32_t find(uint32_t key, int32_t next) {
    // Probing starts at the multiplied key masked to the capacity, then steps linearly and wraps
    // through mask_.
    size_t at = (key * 0x9E3779B1u) & mask_;
    while (keys_[at] != kEmpty) {
      if (keys_[at] == key) return values_[at];
      at = (at + 1) & mask_;
    }
    keys_[at] = key;
    values_[at] = next;
    return next;
  }

 private:
  // Real keys fit in 24 bits, so this all-ones value can never equal one of them.
  static constexpr uint32_t kEmpty = 0xFFFFFFFF;  // keys use 24 bits
  std::vector<uint32_t> keys_;
  std::vector<int32_t> values_;
  size_t mask_ = 0;
};

// Only the direction of sum counts here; its length is dropped by the normalisation.
uint8_t nearestIndexOf(const Vec3& sum) {
  float v[3] = {sum.x, sum.y, sum.z};
  normaliseDirection(v);
  return nearestNormalIndex(v);
}

// True as soon as one record's colour entry is not a marker code, that is, when the frame has a
// position to assemble triangles from.
bool hasGeometry(const MeshFrame& frame, const std::vector<uint32_t>& colours) {
  for (const PackedVertex& record : frame.packed) {
    if (!isPrimitiveCode(colourEntryOf(record, colours))) return true;
  }
  return false;
}

// Works in three passes: give each geometry record a shared vertex, add every assembled triangle's
// contributions to its three shared vertices, then choose one table index per shared vertex and
// copy it into each record that belongs to it.
void computeFrame(MeshObject& mesh, MeshFrame& frame, bool normals, bool smooth, bool tangents) {
  const size_t count = frame.packed.size();
  std::vector<int32_t> sharedOf(count, -1);
  std::vector<Vec3> position(count);
  std::vector<SharedVertex> shared;
  // Without smooth the table is never consulted, so it is made at its minimum size.
  PositionTable table(smooth ? count : 0);
  for (size_t k = 0; k < count; ++k) {
    const PackedVertex& record = frame.packed[k];
    // A marker keeps sharedOf -1 and a zero position. At the end it takes shared vertex 0's
    // indices.
    if (isPrimitiveCode(colourEntryOf(record, mesh.colours))) continue;
    // Positions are dequantised so that normals and tangents follow the frame's real proportions,
    // since each axis has its own scale.
    position[k] = {(static_cast<float>(record.x) - frame.offset[0]) * frame.scale[0],
                   (static_cast<float>(record.y) - frame.offset[1]) * frame.scale[1],
                   (static_cast<float>(record.z) - frame.offset[2]) * frame.scale[2]};
    int32_t next = static_cast<int32_t>(shared.size());
    int32_t index = next;
    if (smooth) {
      // x, y and z fill bits 0..7, 8..15 and 16..23. For example, bytes (1, 2, 3) give 0x030201,
      // and every record with those same bytes gets the same shared vertex.
      uint32_t key =
          record.x | static_cast<uint32_t>(record.y) << 8 | static_cast<uint32_t>(record.z) << 16;
      index = table.find(key, next);
    }
    // find returns next only for a new key (and next is always the result without smooth), so a
    // shared vertex is appended exactly then.
    if (index == next) shared.emplace_back();
    sharedOf[k] = index;
  }
  // Without any geometry record no triangle can be assembled, and no index changes.
  if (shared.empty()) return;

  // Record k of every frame reads entry k of frame 0's tables, and a missing entry reads as 0. v
  // is negated to take the sign that drawing uses.
  auto texture = [&mesh](int32_t k, float& u, float& v) {
    size_t at = static_cast<size_t>(k);
    bool has = at < mesh.texU.size() && at < mesh.texV.size();
    u = has ? mesh.texU[at] : 0.0f;
    v = has ? -mesh.texV[at] : 0.0f;
  };
  Vec3 lastTangent;
  Vec3 lastBinormal;
  assembleTriangles(frame, mesh.colours, [&](int32_t a, int32_t b, int32_t c) {
    const Vec3& pa = position[a];
    const Vec3& pb = position[b];
    const Vec3& pc = position[c];
    SharedVertex* corners[3] = {&shared[sharedOf[a]], &shared[sharedOf[b]], &shared[sharedOf[c]]};
    if (normals) {
      // The unnormalised cross product has a length of twice the triangle's area.
      Vec3 face = cross(pc - pb, pb - pa);
      for (SharedVertex* corner : corners) corner->normal += face;
    }
    if (tangents) {
      float ua, va, ub, vb, uc, vc;
      texture(a, ua, va);
      texture(b, ub, vb);
      texture(c, uc, vc);
      Vec3 e1 = pb - pa;
      Vec3 e2 = pc - pa;
      float du1 = ub - ua, dv1 = vb - va;
      float du2 = uc - ua, dv2 = vc - va;
      float det = du1 * dv2 - dv1 * du2;
      // A degenerate mapping keeps the previous triangle's tangent and binormal, which start as
      // zero vectors. For example, three equal u, v pairs give det 0.
      if (std::fabs(det) > 1e-5f) {
        lastTangent = (dv2 * e1 - dv1 * e2) / det;
        lastBinormal = (du1 * e2 - du2 * e1) / det;
      }
      for (SharedVertex* corner : corners) {
        corner->tangent += lastTangent;
        corner->binormal += lastBinormal;
      }
    }
  });

  struct Chosen {
    uint8_t normal, tangent, binormal;
  };
  // Indices are chosen once per shared vertex, so the nearest-entry search runs once per position
  // rather than once per record.
  std::vector<Chosen> chosen(shared.size());
  for (size_t s = 0; s < shared.size(); ++s) {
    if (normals) chosen[s].normal = nearestIndexOf(shared[s].normal);
    if (tangents) {
      chosen[s].tangent = nearestIndexOf(shared[s].tangent);
      chosen[s].binormal = nearestIndexOf(shared[s].binormal);
    }
  }
  for (size_t k = 0; k < count; ++k) {
    // shared is not empty here, so the index 0 that markers fall back to exists.
    const Chosen& pick = chosen[sharedOf[k] >= 0 ? sharedOf[k] : 0];
    PackedVertex& record = frame.packed[k];
    if (normals) record.normalIndex = pick.normal;
    if (tangents) {
      record.tangentIndex = pick.tangent;
      record.binormalIndex = pick.binormal;
    }
  }
}

}  // namespace

bool computeNormals(MeshObject& mesh, bool normals, bool smooth, bool tangents) {
  // Frame 0 decides for every frame: without geometry there, no frame is computed.
  if (mesh.frames.empty() || !hasGeometry(mesh.frames[0], mesh.colours)) return false;
  // Final indices are never overwritten; only the requests that remain are computed.
  if (mesh.normalsValid) normals = false;
  if (mesh.tangentsValid) tangents = false;
  if (!normals && !tangents) return false;
  for (MeshFrame& frame : mesh.frames) computeFrame(mesh, frame, normals, smooth, tangents);
  if (normals) mesh.normalsValid = 1;
  if (tangents) mesh.tangentsValid = 1;
  // The packed indices changed, so the triangle lists are decoded again.
  mesh.build();
  return true;
}

}  // namespace kestrum

// The edge table, facing and silhouettes.
// Silhouettes are counted per edge: each triangle that faces the light adds its way along the
// edge, +1 or -1 against the first triangle's; what is left over is the silhouette there, put on
// as many lit triangles running that way. On an edge of two triangles wound alike this is the
// plain rule (lit beside unlit or nothing); on an edge of three or more (a flat triangle folded
// onto it, a fin, a doubled face) or two wound against each other it still closes the volume,
// where looking at one neighbour alone leaves it open and streaks a shadow to infinity.
// Positions are found again through two hash tables: one of the exact positions of frame 0's
// records (most corners are one of them, bit for bit), and a grid of cells 1/16384 wide over
// those positions, so that the records within the tolerance of a position are among the 27
// cells around it.
// Needs: decoding.
#include "models/edge_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "models/mesh_decoding.h"

namespace kestrum {

namespace {

uint64_t mixBits(uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  return x;
}

// An open-addressing table from keys to small non-negative numbers.
template <class Key>
class FlatTable {
 public:
  explicit FlatTable(size_t expected) {
    size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    keys_.resize(capacity);
    values_.assign(capacity, kEmpty);
    mask_ = capacity - 1;
  }

  // The value of key; value (and then inserted) when the key is new.
  int32_t findOrInsert(const Key& key, int32_t value, bool& inserted) {
    size_t at = key.hash() & mask_;
    while (values_[at] != kEmpty) {
      if (keys_[at] == key) {
        inserted = false;
        return values_[at];
      }
      at = (at + 1) & mask_;
    }
    keys_[at] = key;
    values_[at] = value;
    inserted = true;
    return value;
  }

  // The value of key, or -1.
  int32_t find(const Key& key) const {
    size_t at = key.hash() & mask_;
    while (values_[at] != kEmpty) {
      if (keys_[at] == key) return values_[at];
      at = (at + 1) & mask_;
    }
    return kEmpty;
  }

  // Replaces the value of a key already present.
  void set(const Key& key, int32_t value) {
    size_t at = key.hash() & mask_;
    while (!(keys_[at] == key)) at = (at + 1) & mask_;
    values_[at] = value;
  }

 private:
  static constexpr int32_t kEmpty = -1;
  std::vector<Key> keys_;
  std::vector<int32_t> values_;
  size_t mask_ = 0;
};

// Three words, compared whole: a position's float bits or a cell's double bits.
struct TripleKey {
  uint64_t word[3] = {0, 0, 0};
  bool operator==(const TripleKey& other) const {
    return word[0] == other.word[0] && word[1] == other.word[1] && word[2] == other.word[2];
  }
  size_t hash() const {
    return static_cast<size_t>(mixBits(word[0] ^ mixBits(word[1] ^ mixBits(word[2]))));
  }
};

struct EdgeKey {
  uint64_t ends = 0;
  bool operator==(const EdgeKey& other) const { return ends == other.ends; }
  size_t hash() const { return static_cast<size_t>(mixBits(ends)); }
};

bool isFinitePoint(const float (&p)[3]) {
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

TripleKey positionKey(const float (&p)[3]) {
  TripleKey key;
  for (int axis = 0; axis < 3; ++axis) {
    float value = p[axis] + 0.0f;  // -0 is +0
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    key.word[axis] = bits;
  }
  return key;
}

// Cells of 1/16384 on each axis: two coordinates within the tolerance are at most one cell
// apart. Kept as doubles (every float coordinate times 16384 is exact in a double), so no
// coordinate is too large for a cell.
constexpr double kCellsPerUnit = 16384.0;

void cellOf(const float (&p)[3], double (&cell)[3]) {
  for (int axis = 0; axis < 3; ++axis) {
    cell[axis] = std::floor(static_cast<double>(p[axis]) * kCellsPerUnit) + 0.0;
  }
}

TripleKey cellKey(const double (&cell)[3]) {
  TripleKey key;
  for (int axis = 0; axis < 3; ++axis) std::memcpy(&key.word[axis], &cell[axis], sizeof(double));
  return key;
}

// The distinct finite positions of frame 0's records, each with the first record at it, and the
// grid over them.
class RecordPositions {
 public:
  explicit RecordPositions(const MeshObject& mesh)
      : exact_(mesh.frames[0].packed.size()), cells_(mesh.frames[0].packed.size()) {
    const MeshFrame& frame = mesh.frames[0];
    const int32_t count = static_cast<int32_t>(frame.packed.size());
    for (int32_t k = 0; k < count; ++k) {
      MeshVertex vertex = decodeRecord(mesh, frame, k);
      if (!isFinitePoint(vertex.position)) continue;
      bool inserted = false;
      int32_t next = static_cast<int32_t>(firstRecord_.size());
      exact_.findOrInsert(positionKey(vertex.position), next, inserted);
      if (!inserted) continue;
      positions_.push_back({vertex.position[0], vertex.position[1], vertex.position[2]});
      firstRecord_.push_back(k);
      double cell[3];
      cellOf(vertex.position, cell);
      int32_t head = cells_.findOrInsert(cellKey(cell), next, inserted);
      nextInCell_.push_back(inserted ? -1 : head);
      if (!inserted) cells_.set(cellKey(cell), next);
    }
    identity_.assign(firstRecord_.size(), kUnknown);
  }

  // The first record within the tolerance of p, or -1.
  int32_t identityOf(const float (&p)[3]) {
    if (!isFinitePoint(p)) return -1;
    int32_t unique = exact_.find(positionKey(p));
    if (unique < 0) return searchNear(p);
    if (identity_[unique] == kUnknown) identity_[unique] = searchNear(p);
    return identity_[unique];
  }

 private:
  static constexpr int32_t kUnknown = -2;

  int32_t searchNear(const float (&p)[3]) const {
    double centre[3];
    cellOf(p, centre);
    int32_t best = -1;
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dz = -1; dz <= 1; ++dz) {
          const double cell[3] = {centre[0] + dx, centre[1] + dy, centre[2] + dz};
          for (int32_t u = cells_.find(cellKey(cell)); u >= 0; u = nextInCell_[u]) {
            float q[3] = {positions_[u][0], positions_[u][1], positions_[u][2]};
            if ((best < 0 || firstRecord_[u] < best) && cornersCoincide(p, q)) {
              best = firstRecord_[u];
            }
          }
        }
      }
    }
    return best;
  }

  FlatTable<TripleKey> exact_;  // position -> its index among the distinct positions
  FlatTable<TripleKey> cells_;  // cell -> the last distinct position put in it
  std::vector<std::array<float, 3>> positions_;
  std::vector<int32_t> firstRecord_;
  std::vector<int32_t> nextInCell_;  // the position put in the same cell before, or -1
  std::vector<int32_t> identity_;    // per distinct position, once asked
};

EdgeKey edgeKeyOf(int32_t a, int32_t b) {
  uint32_t low = static_cast<uint32_t>(std::min(a, b));
  uint32_t high = static_cast<uint32_t>(std::max(a, b));
  return {(static_cast<uint64_t>(low) << 32) | high};
}

// Where a corner's edge is counted: the corner of the first triangle that has the same edge,
// and whether the two run the same way (+1) or opposite ways (-1).
struct EdgeGroup {
  int32_t corner;
  int32_t sign;
};

// Whether the edge from a0 to a1 is the edge from b0 to b1 (+1), runs back along it (-1), or
// neither (0). Two corners of one identity lie within twice the tolerance of each other.
int32_t sameEdge(const float* a0, const float* a1, const float* b0, const float* b1) {
  auto near = [](const float* p, const float* q) {
    return std::fabs(p[0] - q[0]) <= 2 * kCornerTolerance &&
           std::fabs(p[1] - q[1]) <= 2 * kCornerTolerance &&
           std::fabs(p[2] - q[2]) <= 2 * kCornerTolerance;
  };
  if (near(a0, b0) && near(a1, b1)) return 1;
  if (near(a0, b1) && near(a1, b0)) return -1;
  return 0;
}

// The first triangle that has an edge links it to a later one and every later triangle links
// it to the first, so the first triangle is the neighbour when that lies earlier, else the
// triangle itself; which of its edges it is, frame 0's corners tell (an edge twice in one
// triangle counts at its first corner).
EdgeGroup groupOf(const std::vector<EdgeRecord>& edges, const MeshVertex* corners, size_t corner) {
  const size_t t = corner / 3;
  const float* from = corners[corner].position;
  const float* to = corners[t * 3 + (corner + 1) % 3].position;
  const int32_t neighbour = edges[corner].neighbour;
  const bool firstHere = neighbour < 0 || static_cast<size_t>(neighbour) > t;
  const size_t first = firstHere ? t : static_cast<size_t>(neighbour);
  const size_t end = firstHere ? corner : first * 3 + 3;
  for (size_t c = first * 3; c < end; ++c) {
    int32_t sign =
        sameEdge(from, to, corners[c].position, corners[c / 3 * 3 + (c + 1) % 3].position);
    if (sign != 0) return {static_cast<int32_t>(c), sign};
  }
  return {static_cast<int32_t>(corner), 1};
}

}  // namespace

bool cornersCoincide(const float (&a)[3], const float (&b)[3]) {
  return std::fabs(a[0] - b[0]) <= kCornerTolerance && std::fabs(a[1] - b[1]) <= kCornerTolerance &&
         std::fabs(a[2] - b[2]) <= kCornerTolerance;
}

std::vector<int32_t> cornerIdentities(const MeshObject& mesh) {
  std::vector<int32_t> identities;
  if (mesh.frames.empty()) return identities;
  const std::vector<MeshVertex>& corners = mesh.frames[0].triangles;
  identities.reserve(corners.size());
  RecordPositions records(mesh);
  for (const MeshVertex& corner : corners)
    identities.push_back(records.identityOf(corner.position));
  return identities;
}

void linkEdges(const std::vector<int32_t>& identities, std::vector<EdgeRecord>& edges) {
  const size_t triangles = identities.size() / 3;
  edges.assign(triangles * 3, EdgeRecord{});
  // Per distinct edge, the first and the last triangle that has it.
  struct Span {
    int32_t first;
    int32_t last;
  };
  std::vector<Span> spans;
  std::vector<int32_t> spanOfCorner(triangles * 3);
  FlatTable<EdgeKey> table(triangles * 3);
  for (size_t t = 0; t < triangles; ++t) {
    for (size_t i = 0; i < 3; ++i) {
      size_t corner = t * 3 + i;
      EdgeKey key = edgeKeyOf(identities[corner], identities[t * 3 + (i + 1) % 3]);
      bool inserted = false;
      int32_t span = table.findOrInsert(key, static_cast<int32_t>(spans.size()), inserted);
      if (inserted) {
        spans.push_back({static_cast<int32_t>(t), static_cast<int32_t>(t)});
      } else {
        spans[static_cast<size_t>(span)].last = static_cast<int32_t>(t);
      }
      spanOfCorner[corner] = span;
    }
  }
  // A scan from the first triangle gives: the first triangle that has an edge links it to the
  // last later one, and every later triangle that has it links back to the first (the later
  // ones' own scans find their edge taken already). An edge twice in one triangle links nothing
  // within it.
  for (size_t t = 0; t < triangles; ++t) {
    for (size_t i = 0; i < 3; ++i) {
      size_t corner = t * 3 + i;
      const Span& span = spans[static_cast<size_t>(spanOfCorner[corner])];
      int32_t self = static_cast<int32_t>(t);
      if (self == span.first) {
        edges[corner].neighbour = span.last > self ? span.last : -1;
      } else {
        edges[corner].neighbour = span.first;
      }
    }
  }
}

void buildEdgeTable(MeshObjectX& part) { linkEdges(cornerIdentities(part), part.edges); }

void computeFacing(const MeshVertex* triangles, size_t triangleCount, const float (&light)[3],
                   std::vector<uint8_t>& facing) {
  facing.resize(triangleCount);
  for (size_t t = 0; t < triangleCount; ++t) {
    const float* p0 = triangles[t * 3].position;
    const float* p1 = triangles[t * 3 + 1].position;
    const float* p2 = triangles[t * 3 + 2].position;
    float a[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
    float b[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    float toLight[3] = {light[0] - p1[0], light[1] - p1[1], light[2] - p1[2]};
    float side = toLight[0] * n[0] + toLight[1] * n[1] + toLight[2] * n[2];
    facing[t] = side > 0.0f ? 1 : 0;
  }
}

void markSilhouettes(std::vector<EdgeRecord>& edges, const std::vector<uint8_t>& facing,
                     const MeshVertex* corners) {
  const size_t triangles = std::min(edges.size() / 3, facing.size());
  const size_t counted = triangles * 3;
  std::vector<EdgeGroup> group(counted);
  std::vector<int32_t> net(counted, 0);
  for (size_t corner = 0; corner < counted; ++corner) {
    group[corner] = groupOf(edges, corners, corner);
    if (facing[corner / 3] != 0)
      net[static_cast<size_t>(group[corner].corner)] += group[corner].sign;
  }
  for (size_t corner = 0; corner < edges.size(); ++corner) {
    edges[corner].silhouette = 0;
    if (corner >= counted || facing[corner / 3] == 0) continue;
    int32_t& left = net[static_cast<size_t>(group[corner].corner)];
    if (left * group[corner].sign > 0) {
      edges[corner].silhouette = 1;
      left -= group[corner].sign;
    }
  }
}

}  // namespace kestrum

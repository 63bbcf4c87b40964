// Packing input vertices into the packed form, and the colour table it builds.
// Needs: the normal table, the error log.
#include "models/mesh_packing.h"

#include <cmath>
#include <limits>

#include "models/normal_table.h"
#include "platform/error_log.h"

namespace kestrum {

namespace {

// The sum covers the three low bytes only. For example, 0x0000FF against 0x000080 differ by 127 in
// red, which gives 16129.
int32_t squaredColourDistance(uint32_t a, uint32_t b) {
  int32_t sum = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    int32_t d =
        static_cast<int32_t>((a >> shift) & 0xFF) - static_cast<int32_t>((b >> shift) & 0xFF);
    sum += d * d;
  }
  return sum;
}

// The range of the frame's marker-free positions per axis; (0, 0) on an axis without any.
// Values that are not finite are left out, so that one stray NaN or infinity from a game cannot
// make the whole frame's offset and scale unusable.
void findRange(const std::vector<MeshVertex>& input, float low[3], float high[3]) {
  // An axis's first finite value becomes both ends. An axis with no finite value keeps (0, 0).
  bool seen[3] = {false, false, false};
  for (int axis = 0; axis < 3; ++axis) low[axis] = high[axis] = 0;
  for (const MeshVertex& vertex : input) {
    if (isPrimitiveCode(vertex.colour)) continue;
    for (int axis = 0; axis < 3; ++axis) {
      float p = vertex.position[axis];
      if (!std::isfinite(p)) continue;
      if (!seen[axis]) {
        low[axis] = high[axis] = p;
        seen[axis] = true;
      } else if (p < low[axis]) {
        low[axis] = p;
      } else if (p > high[axis]) {
        high[axis] = p;
      }
    }
  }
}

}  // namespace

// For min -1 and max 1.55 this gives scale 0.01 and offset 100. Position 0.5 then quantises to
// 150, and (150 - 100) * 0.01 decodes it back to 0.5.
AxisQuantiser quantiserFor(float min, float max) {
  AxisQuantiser axis;
  axis.scale = (max - min) / 255.0f;
  // For ends such as -3e38 and 3e38, max - min is infinite; dividing each end first keeps the
  // scale finite.
  if (!std::isfinite(axis.scale)) axis.scale = max / 255.0f - min / 255.0f;
  // A flat axis (min == max) gets scale 1, so nothing divides by zero, and every position on it
  // quantises to 0.
  if (axis.scale == 0.0f) axis.scale = 1.0f;
  axis.offset = -min / axis.scale;
  return axis;
}

uint8_t quantise(float p, const AxisQuantiser& axis) {
  float q = p / axis.scale + axis.offset;
  // Written as !(q > 0) so that NaN lands at 0 as well.
  if (!(q > 0.0f)) return 0;
  if (q >= 255.0f) return 255;
  return static_cast<uint8_t>(static_cast<int32_t>(q));
}

void ColourTablePlan::see(uint32_t value) {
  // Consecutive repeats skip the map. emplace succeeds only for a first sighting, so order_ holds
  // the first-seen order without duplicates.
  if (hasLast_ && value == lastValue_) return;
  if (index_.emplace(value, 0).second) order_.push_back(value);
  lastValue_ = value;
  hasLast_ = true;
}

bool ColourTablePlan::settle(std::vector<uint32_t>& table) {
  table.clear();
  size_t codes = 0;
  for (uint32_t value : order_) codes += isColourless(value) ? 1 : 0;
  // Codes are reserved before colours, so every code gets its own entry; colours fill the rest in
  // first-seen order.
  size_t colourRoom = kMaxColourEntries - codes;  // at most four codes exist
  size_t coloursKept = 0;
  std::vector<uint32_t> leftOver;
  for (uint32_t value : order_) {
    if (!isColourless(value)) {
      // With one code and 260 distinct colours, room is 255, so the last 5 colours are set aside.
      if (coloursKept == colourRoom) {
        leftOver.push_back(value);
        continue;
      }
      ++coloursKept;
    }
    index_[value] = static_cast<uint8_t>(table.size());
    table.push_back(value);
  }
  // Each set-aside colour takes the index of the kept colour nearest by squared distance. A tie
  // keeps the earlier entry, and codes are never chosen.
  for (uint32_t value : leftOver) {
    int32_t best = std::numeric_limits<int32_t>::max();
    for (size_t i = 0; i < table.size(); ++i) {
      if (isColourless(table[i])) continue;
      int32_t distance = squaredColourDistance(value, table[i]);
      if (distance < best) {
        best = distance;
        index_[value] = static_cast<uint8_t>(i);
      }
    }
  }
  // see filled the cache with an unsettled value; dropping it keeps indexOf from returning a stale
  // index.
  hasLast_ = false;
  return !leftOver.empty();
}

uint8_t ColourTablePlan::indexOf(uint32_t value) const {
  // The last lookup is cached for runs of equal colours. A value that was never seen gives index
  // 0.
  if (hasLast_ && value == lastValue_) return lastIndex_;
  auto found = index_.find(value);
  lastValue_ = value;
  lastIndex_ = found != index_.end() ? found->second : 0;
  hasLast_ = true;
  return lastIndex_;
}

void packVertices(MeshObject& mesh, MeshFrame& frame, const std::vector<MeshVertex>& input,
                  bool firstFrame, const ColourTablePlan& plan) {
  float low[3], high[3];
  findRange(input, low, high);
  AxisQuantiser axes[3];
  for (int axis = 0; axis < 3; ++axis) {
    axes[axis] = quantiserFor(low[axis], high[axis]);
    frame.offset[axis] = axes[axis].offset;
    frame.scale[axis] = axes[axis].scale;
  }
  if (firstFrame) {
    mesh.texU.clear();
    mesh.texV.clear();
    mesh.texU.reserve(input.size());
    mesh.texV.reserve(input.size());
  }
  frame.packed.clear();
  frame.packed.reserve(input.size());
  // previous starts all-zero, so a marker before any geometry gets zero position and normal bytes.
  PackedVertex previous;
  for (const MeshVertex& vertex : input) {
    PackedVertex record = previous;
    if (!isPrimitiveCode(vertex.colour)) {
      float n[3] = {vertex.normal[0], vertex.normal[1], vertex.normal[2]};
      normaliseDirection(n);
      record.normalIndex = nearestNormalIndex(n);
      record.x = quantise(vertex.position[0], axes[0]);
      record.y = quantise(vertex.position[1], axes[1]);
      record.z = quantise(vertex.position[2], axes[2]);
      previous = record;
    }
    // Tangent-space indices restart at 0 until computeNormals fills them.
    record.tangentIndex = 0;
    record.binormalIndex = 0;
    record.colourIndex = plan.indexOf(vertex.colour);
    frame.packed.push_back(record);
    if (firstFrame) {
      mesh.texU.push_back(vertex.u);
      mesh.texV.push_back(vertex.v);
    }
  }
}

void packMesh(MeshObject& mesh) {
  ColourTablePlan plan;
  for (const MeshFrame& frame : mesh.frames) {
    // Every frame's colours are seen before settling, so the table and every index are fixed
    // before any frame is packed.
    for (const MeshVertex& vertex : frame.input) plan.see(vertex.colour);
  }
  if (plan.settle(mesh.colours)) platform::appendErrorLog(kTooManyColoursLine);
  if (mesh.frames.empty()) {
    mesh.texU.clear();
    mesh.texV.clear();
  }
  for (size_t f = 0; f < mesh.frames.size(); ++f) {
    MeshFrame& frame = mesh.frames[f];
    packVertices(mesh, frame, frame.input, f == 0, plan);
    // The input is released once packed; from here the packed stream alone holds the frame.
    emptyList(frame.input, true);
  }
  // The indices now come from the input normals, so computeNormals will replace them.
  mesh.normalsValid = 0;
  mesh.tangentsValid = 0;
}

}  // namespace kestrum

// Fuzz target: a model built in code, read as a script of the game's model commands (begin,
// vertices with any colour code, strips, end, smoothing modes, triangle queries) mixed with the
// engine's normal computation, the shadow edge table, saving and clearing, over four slots.
// Every query must stay inside the lists, every model must save into bytes that read back the
// same, and the triangle count must match what the queries can reach.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/basic_array.h"
#include "models/ddd_format.h"
#include "models/edge_table.h"
#include "models/mesh_normals.h"
#include "models/model_slots.h"
#include "models/models_commands.h"

namespace {

class Script {
 public:
  Script(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // Small whole numbers mostly, any float bits now and then.
  double number() {
    uint8_t kind = byte();
    if (kind < 200) return static_cast<int8_t>(byte()) / 4.0;
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(byte()) << (8 * i);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// The edge table, facing and silhouettes of a part for a light anywhere: every neighbour is a
// triangle of the list, and only edges of lit triangles are marked.
void checkShadowEdges(kestrum::MeshObjectX& part, Script& script) {
  using namespace kestrum;
  buildEdgeTable(part);
  if (part.frames.empty()) {
    if (!part.edges.empty()) __builtin_trap();
    return;
  }
  const std::vector<MeshVertex>& corners = part.frames[0].triangles;
  const size_t triangles = corners.size() / 3;
  if (part.edges.size() != triangles * 3) __builtin_trap();
  for (const EdgeRecord& edge : part.edges) {
    if (edge.neighbour < -1 || edge.neighbour >= static_cast<int32_t>(triangles)) __builtin_trap();
  }
  const float light[3] = {static_cast<float>(script.number()), static_cast<float>(script.number()),
                          static_cast<float>(script.number())};
  computeFacing(corners.data(), triangles, light, part.facing);
  markSilhouettes(part.edges, part.facing, corners.data());
  for (size_t corner = 0; corner < part.edges.size(); ++corner) {
    if (part.edges[corner].silhouette != 0 && part.facing[corner / 3] == 0) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrum;
  for (int32_t slot = 0; slot < 4; ++slot) clearSlot(slot);
  setSmoothingMode(2);
  Script script(data, size);
  BasicArray triangle;
  while (!script.done()) {
    double slot = script.byte() % 4;
    switch (script.byte() % 10) {
      case 0:
        beginModel(slot);
        break;
      case 1: {
        double x = script.number(), y = script.number(), z = script.number();
        double u = script.number(), v = script.number();
        uint8_t colour = script.byte();
        // A few colours (the table stays small) and the four codes.
        double value =
            colour >= 252 ? -static_cast<double>(colour - 251) : (colour & 0x3F) * 0x040404;
        addModelVertex(x, y, z, u, v, value);
        break;
      }
      case 2:
        newModelStrip();
        break;
      case 3:
        endModel();
        break;
      case 4:
        setSmoothingMode(static_cast<int8_t>(script.byte()));
        break;
      case 5: {
        double frame = static_cast<int8_t>(script.byte());
        double index = static_cast<int16_t>(script.byte() | script.byte() << 8);
        getTriangle(slot, frame, index, triangle);
        break;
      }
      case 6: {
        ModelSlot& target = modelSlot(static_cast<int32_t>(slot));
        uint8_t flags = script.byte();
        if (!target.parts.empty()) {
          if (flags & 8) target.parts[0].normalsValid = 0;
          computeNormals(target.parts[0], flags & 1, flags & 2, flags & 4);
          if (flags & 16) checkShadowEdges(target.parts[0], script);
        }
        break;
      }
      case 7: {
        ModelSlot& target = modelSlot(static_cast<int32_t>(slot));
        if (target.parts.empty()) break;
        std::vector<uint8_t> bytes = encodeDdd(target.parts[0]);
        MeshObjectX read;
        DddRead result = readDddBytes(read, bytes.data(), bytes.size());
        if (result != DddRead::ok || encodeDdd(read) != bytes) __builtin_trap();
        break;
      }
      case 8:
        clearSlot(static_cast<int32_t>(slot));
        break;
      case 9: {
        double count = getTriangleCount(slot);
        if (count > 0) {
          getTriangle(slot, 0, 3 * count - 3, triangle);
          getTriangle(slot, 0, 3 * count - 2, triangle);  // fewer than three left: nothing
          if (elementAt(triangle, 0, 0) != 0 || elementAt(triangle, 2, 5) != 0) __builtin_trap();
        }
        break;
      }
    }
  }
  endModel();
  for (int32_t slot = 0; slot < 4; ++slot) clearSlot(slot);
  return 0;
}

// Packing: the unpacked input vertices of each frame (imported or built in code) become the
// packed form that the model files store.
// Per frame and axis, positions are quantised to a byte over the range of the frame's vertices:
// scale = (max - min) / 255 (1 when that is 0), offset = -min / scale, byte = position / scale +
// offset truncated toward zero, 255 at and above 255. Normals become the index of the nearest
// table normal. Markers keep the position and normal bytes of the vertex before them, which
// readers ignore. Texture coordinates are kept for every record of frame 0, markers included
// (as 0, 0), so that record k of any frame finds its own at k.
// Colours are looked up in the part's colour table and appended when new. The colour index is
// one byte: when a model brings more than 256 distinct entries, the codes keep entries of their
// own and the colours that come too late take the nearest colour that has one (the error log
// says so once per model).
// Needs: the records, the normal table, the error log.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "models/mesh_records.h"

namespace kestrum {

inline constexpr size_t kMaxColourEntries = 256;

// One axis's dequantisation: position = (byte - offset) * scale.
struct AxisQuantiser {
  float offset = 0;
  float scale = 1;
};

// The quantiser over [min, max] as described above. A range too wide for a float (max - min
// overflows) is divided before it is subtracted.
AxisQuantiser quantiserFor(float min, float max);

// The byte for position p: p / scale + offset truncated toward zero; 255 at and above 255, 0
// below 0 and for NaN.
uint8_t quantise(float p, const AxisQuantiser& axis);

// The colour table of a packing: every value the frames will bring is seen first, in order;
// settle then fixes the table and the index of every value.
class ColourTablePlan {
 public:
  void see(uint32_t value);
  // Replaces table with the planned entries. True when some colours had to share an entry.
  bool settle(std::vector<uint32_t>& table);
  // The index of a seen value (after settle).
  uint8_t indexOf(uint32_t value) const;

 private:
  std::vector<uint32_t> order_;
  std::unordered_map<uint32_t, uint8_t> index_;
  mutable uint32_t lastValue_ = 0;
  mutable uint8_t lastIndex_ = 0;
  mutable bool hasLast_ = false;
};

// Packs input into frame's packed stream, offset and scale with the settled plan (the frame's
// own input list is not touched). firstFrame: the mesh's texture coordinates are replaced with
// those of these records.
void packVertices(MeshObject& mesh, MeshFrame& frame, const std::vector<MeshVertex>& input,
                  bool firstFrame, const ColourTablePlan& plan);

// Packs every frame from its input list, which is emptied: a new colour table, new texture
// coordinates, each frame's packed stream replaced. Both valid flags become 0.
void packMesh(MeshObject& mesh);

// The error-log line of a model whose colours had to share entries.
inline constexpr const char* kTooManyColoursLine =
    "Model has more than 256 colours: the extra ones take the nearest colour.";

}  // namespace kestrum

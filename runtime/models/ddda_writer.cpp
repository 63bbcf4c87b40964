// Writing the text model file, and the imported model behind a packed mesh.
// Needs: triangle assembly, decoding, the quantiser, the normal table, the number reading.
#include "models/ddda_writer.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "models/ddda_reader.h"
#include "models/mesh_decoding.h"
#include "models/mesh_packing.h"
#include "models/normal_table.h"
#include "models/primitive_assembly.h"

namespace kestrum {

namespace {

// ---- numbers -----------------------------------------------------------------------------

// A value that is not finite (only a .ddd file's texture coordinates can be) is written as 0,
// which is what a reader would make of it anyway.
void appendNumber(std::string& out, float value) {
  if (!std::isfinite(value)) value = 0;
  char text[48];
  std::to_chars_result shortest = std::to_chars(text, text + sizeof text, value);
  size_t length = static_cast<size_t>(shortest.ptr - text);
  if (static_cast<float>(dddaNumber(text, length)) != value) {
    length =
        static_cast<size_t>(std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value)));
  }
  out.append(text, length);
}

void appendInteger(std::string& out, int64_t value) { out += std::to_string(value); }

// ---- positions chosen inside their quantisation steps --------------------------------------

bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

bool reproduces(float low, float high, const AxisQuantiser& wanted) {
  AxisQuantiser axis = quantiserFor(low, high);
  return sameBits(axis.offset, wanted.offset) && sameBits(axis.scale, wanted.scale);
}

// Floats in order of their value, numbered by keys: non-negative floats by their bits, negative
// ones by their bits' magnitude negated.
float floatOf(int64_t key) {
  return key >= 0 ? std::bit_cast<float>(static_cast<int32_t>(key))
                  : std::bit_cast<float>(static_cast<int32_t>(-key) | INT32_MIN);
}

constexpr int64_t kLowestKey = -0x7F7FFFFF;  // -FLT_MAX
constexpr int64_t kHighestKey = 0x7F7FFFFF;  // FLT_MAX

// The first finite float from which on holds stays true (the predicate must not fall back to
// false as the value grows); kHighestKey + 1 when there is none.
template <class Holds>
int64_t firstWhere(Holds holds) {
  int64_t low = kLowestKey, high = kHighestKey + 1;
  while (low < high) {
    int64_t middle = low + (high - low) / 2;
    if (holds(floatOf(middle))) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

// The keys of the floats that quantise to byte q: [first, end).
std::pair<int64_t, int64_t> keysOfByte(int32_t q, const AxisQuantiser& axis) {
  int64_t first = firstWhere([&](float p) { return quantise(p, axis) >= q; });
  int64_t end =
      q == 255 ? kHighestKey + 1 : firstWhere([&](float p) { return quantise(p, axis) >= q + 1; });
  return {first, end};
}

// The value to write for each byte of one axis of one frame, so that the quantiser finds the
// same offset and scale over the written values and gives back every byte. Empty when there are
// none: the bytes were not made by this quantiser.
// Every condition is monotonic in the value it constrains (for a scale above 0, as the quantiser
// makes them; each value found is checked), so each is a binary search: the
// lowest value m must give the offset (-m / scale), the highest M must quantise to the highest
// byte and, together with m, give the scale ((M - m) / 255); bytes between get any value that
// quantises to them.
std::optional<std::vector<float>> exactAxisValues(const AxisQuantiser& axis,
                                                  const std::vector<bool>& used) {
  int32_t low = -1, high = -1;
  for (int32_t q = 0; q < 256; ++q) {
    if (!used[q]) continue;
    if (low < 0) low = q;
    high = q;
  }
  std::vector<float> values(256, 0.0f);
  if (low < 0) return values;
  if (low != 0) return std::nullopt;  // the quantiser puts the lowest position at 0
  const float s = axis.scale;
  const float o = axis.offset;
  // -m / s falls as m grows: the lowest values that give the offset are [lowsFirst, lowsEnd).
  int64_t lowsFirst = firstWhere([&](float m) { return -m / s <= o; });
  int64_t lowsEnd = firstWhere([&](float m) { return -m / s < o; });
  if (lowsFirst >= lowsEnd) return std::nullopt;
  auto [highsFirst, highsEnd] = keysOfByte(high, axis);
  if (highsFirst >= highsEnd) return std::nullopt;
  // Up to 16 of them, spread over the interval; a zero is tried with both signs, since the
  // offset of a lowest value of -0 is +0 and the other way round.
  std::vector<float> lows;
  const int64_t count = std::min<int64_t>(lowsEnd - lowsFirst, 16);
  for (int64_t t = 0; t < count; ++t) {
    float m = floatOf(lowsFirst + (lowsEnd - lowsFirst - 1) * t / std::max<int64_t>(count - 1, 1));
    lows.push_back(m);
    if (m == 0.0f) lows.push_back(-m);
  }
  std::optional<float> min, max;
  for (float m : lows) {
    if (high == 0 && reproduces(m, m, axis)) {
      min = max = m;
      break;
    }
    // (M - m) / 255 grows with M: the highest values that give the scale with m.
    int64_t first = firstWhere([&](float top) { return (top - m) / 255.0f >= s; });
    int64_t end = firstWhere([&](float top) { return (top - m) / 255.0f > s; });
    int64_t from = std::max(first, highsFirst);
    float top = floatOf(from);
    if (from < std::min(end, highsEnd) && top >= m && quantise(top, axis) == high &&
        reproduces(m, top, axis)) {
      min = m;
      max = top;
      break;
    }
  }
  if (!min) return std::nullopt;
  values[0] = *min;
  values[high] = *max;
  for (int32_t q = 1; q < high; ++q) {
    if (!used[q]) continue;
    auto [first, end] = keysOfByte(q, axis);
    if (first >= end) return std::nullopt;
    float value = floatOf(first + (end - first) / 2);
    if (value < *min || value > *max || quantise(value, axis) != q) return std::nullopt;
    values[q] = value;
  }
  return values;
}

// ---- the two shapes -----------------------------------------------------------------------

// True when every frame holds frame 0's records in colour, frame 0 is a run of fans each after
// a fan marker, and every fan has one plain colour.
bool hasImportShape(const MeshObject& mesh) {
  if (mesh.frames.empty()) return false;
  const std::vector<PackedVertex>& first = mesh.frames[0].packed;
  for (const MeshFrame& frame : mesh.frames) {
    if (frame.packed.size() != first.size()) return false;
    for (size_t k = 0; k < first.size(); ++k) {
      if (frame.packed[k].colourIndex != first[k].colourIndex) return false;
    }
  }
  bool faceColoured = false;
  uint32_t faceColour = 0;
  for (size_t k = 0; k < first.size(); ++k) {
    uint32_t entry = colourEntryOf(first[k], mesh.colours);
    if (isPrimitiveCode(entry)) {
      if (entry != kFanCode) return false;
      faceColoured = false;
      continue;
    }
    if (k == 0 || entry > 0xFFFFFF) return false;
    if (faceColoured && faceColour != entry) return false;
    faceColoured = true;
    faceColour = entry;
  }
  return true;
}

ImportedFace faceOf(uint32_t colour) {
  ImportedFace face;
  face.red = static_cast<uint8_t>(colour);
  face.green = static_cast<uint8_t>(colour >> 8);
  face.blue = static_cast<uint8_t>(colour >> 16);
  return face;
}

std::optional<ImportedModel> fromFans(const MeshObject& mesh) {
  ImportedModel model;
  const std::vector<PackedVertex>& first = mesh.frames[0].packed;
  bool textured = !mesh.texU.empty() && !mesh.texV.empty();
  int32_t vertex = 0;
  for (size_t k = 0; k < first.size(); ++k) {
    uint32_t entry = colourEntryOf(first[k], mesh.colours);
    if (isPrimitiveCode(entry)) {
      model.faces.push_back(faceOf(0));
      model.faces.back().firstCorner = static_cast<uint32_t>(model.corners.size());
      continue;
    }
    ImportedFace& face = model.faces.back();
    ImportedFace coloured = faceOf(entry);
    face.red = coloured.red;
    face.green = coloured.green;
    face.blue = coloured.blue;
    ++face.cornerCount;
    model.corners.push_back({vertex, textured ? vertex : 0});
    if (textured) {
      model.texU.push_back(k < mesh.texU.size() ? mesh.texU[k] : 0.0f);
      model.texV.push_back(k < mesh.texV.size() ? mesh.texV[k] : 0.0f);
    }
    ++vertex;
  }
  for (const MeshFrame& frame : mesh.frames) {
    std::vector<ImportedVertex>& vertices = model.frames.emplace_back();
    std::vector<float> axisValues[3];
    for (int axis = 0; axis < 3; ++axis) {
      std::vector<bool> used(256, false);
      for (const PackedVertex& record : frame.packed) {
        if (isPrimitiveCode(colourEntryOf(record, mesh.colours))) continue;
        const uint8_t q[3] = {record.x, record.y, record.z};
        used[q[axis]] = true;
      }
      auto values = exactAxisValues({frame.offset[axis], frame.scale[axis]}, used);
      if (!values) return std::nullopt;
      axisValues[axis] = std::move(*values);
    }
    for (const PackedVertex& record : frame.packed) {
      if (isPrimitiveCode(colourEntryOf(record, mesh.colours))) continue;
      ImportedVertex& out = vertices.emplace_back();
      out.position[0] = axisValues[0][record.x];
      out.position[1] = axisValues[1][record.y];
      out.position[2] = axisValues[2][record.z];
      copyNormalEntry(out.normal, record.normalIndex);
    }
  }
  return model;
}

ImportedModel fromTriangles(const MeshObject& mesh) {
  ImportedModel model;
  if (mesh.frames.empty()) return model;
  bool textured = !mesh.texU.empty() && !mesh.texV.empty();
  int64_t triangles = INT64_MAX;
  for (const MeshFrame& frame : mesh.frames) {
    triangles = std::min(triangles, countTriangles(frame, mesh.colours));
  }
  for (size_t f = 0; f < mesh.frames.size(); ++f) {
    const MeshFrame& frame = mesh.frames[f];
    std::vector<ImportedVertex>& vertices = model.frames.emplace_back();
    int64_t t = 0;
    assembleTriangles(frame, mesh.colours, [&](int32_t a, int32_t b, int32_t c) {
      if (t++ >= triangles) return;
      for (int32_t k : {a, b, c}) {
        MeshVertex decoded = decodeRecord(mesh, frame, k);
        ImportedVertex& out = vertices.emplace_back();
        for (int axis = 0; axis < 3; ++axis) {
          out.position[axis] = decoded.position[axis];
          out.normal[axis] = decoded.normal[axis];
        }
        if (f != 0) continue;
        int32_t corner = static_cast<int32_t>(model.corners.size());
        if (corner % 3 == 0) {
          uint32_t colour =
              isColourless(decoded.colour) || decoded.colour > 0xFFFFFF ? kWhite : decoded.colour;
          model.faces.push_back(faceOf(colour));
          model.faces.back().firstCorner = static_cast<uint32_t>(corner);
        }
        ++model.faces.back().cornerCount;
        model.corners.push_back({corner, textured ? corner : 0});
        if (textured) {
          model.texU.push_back(decoded.u);
          model.texV.push_back(-decoded.v);
        }
      }
    });
  }
  return model;
}

void appendList(std::string& out, const char* comment, size_t count) {
  out += comment;
  appendInteger(out, static_cast<int64_t>(count));
  out += '\n';
}

}  // namespace

std::string writeDddaText(const ImportedModel& model) {
  std::string out = "DDDA 1.1\n";
  size_t texCount = std::min(model.texU.size(), model.texV.size());
  appendList(out, "# texture coordinates: u v (drawing uses -v)\n", texCount);
  for (size_t i = 0; i < texCount; ++i) {
    appendNumber(out, model.texU[i]);
    out += ' ';
    appendNumber(out, model.texV[i]);
    out += '\n';
  }
  appendList(
      out, "# faces: red green blue, corner count, then vertex and texture coordinate per corner\n",
      model.faces.size());
  for (const ImportedFace& face : model.faces) {
    appendInteger(out, face.red);
    out += ' ';
    appendInteger(out, face.green);
    out += ' ';
    appendInteger(out, face.blue);
    out += ' ';
    appendInteger(out, face.cornerCount);
    for (uint32_t c = 0; c < face.cornerCount; ++c) {
      const ImportedCorner& corner = model.corners[face.firstCorner + c];
      out += "  ";
      appendInteger(out, corner.vertex);
      out += ' ';
      appendInteger(out, corner.texture);
    }
    out += '\n';
  }
  appendList(out, "# frames: vertex count, then x y z nx ny nz per vertex\n", model.frames.size());
  for (size_t f = 0; f < model.frames.size(); ++f) {
    out += "# frame ";
    appendInteger(out, static_cast<int64_t>(f));
    out += '\n';
    appendInteger(out, static_cast<int64_t>(model.frames[f].size()));
    out += '\n';
    for (const ImportedVertex& vertex : model.frames[f]) {
      for (int i = 0; i < 3; ++i) {
        appendNumber(out, vertex.position[i]);
        out += ' ';
      }
      for (int i = 0; i < 3; ++i) {
        out += ' ';
        appendNumber(out, vertex.normal[i]);
      }
      out += '\n';
    }
  }
  return out;
}

ImportedModel importedModelFromMesh(const MeshObject& mesh) {
  if (hasImportShape(mesh)) {
    if (std::optional<ImportedModel> exact = fromFans(mesh)) return std::move(*exact);
  }
  return fromTriangles(mesh);
}

bool samePackedForm(const MeshObject& a, const MeshObject& b) {
  auto sameFloats = [](const std::vector<float>& x, const std::vector<float>& y) {
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i) {
      if (!sameBits(x[i], y[i])) return false;
    }
    return true;
  };
  if (a.colours != b.colours || !sameFloats(a.texU, b.texU) || !sameFloats(a.texV, b.texV) ||
      a.frames.size() != b.frames.size()) {
    return false;
  }
  for (size_t f = 0; f < a.frames.size(); ++f) {
    const MeshFrame& x = a.frames[f];
    const MeshFrame& y = b.frames[f];
    for (int axis = 0; axis < 3; ++axis) {
      if (!sameBits(x.offset[axis], y.offset[axis]) || !sameBits(x.scale[axis], y.scale[axis])) {
        return false;
      }
    }
    if (x.packed.size() != y.packed.size()) return false;
    for (size_t k = 0; k < x.packed.size(); ++k) {
      const PackedVertex& p = x.packed[k];
      const PackedVertex& q = y.packed[k];
      if (p.x != q.x || p.y != q.y || p.z != q.z || p.normalIndex != q.normalIndex ||
          p.colourIndex != q.colourIndex) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace kestrum

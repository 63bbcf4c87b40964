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

void appendNumber(std::string& out, float value) {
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

// Floats around guess, nearest first: guess, up 1, down 1, up 2, ...
template <class Accept>
std::optional<float> searchAround(float guess, int32_t reach, Accept accept) {
  if (!std::isfinite(guess)) return std::nullopt;
  float up = guess, down = guess;
  if (accept(guess)) return guess;
  for (int32_t step = 0; step < reach; ++step) {
    up = std::nextafter(up, INFINITY);
    down = std::nextafter(down, -INFINITY);
    if (accept(up)) return up;
    if (accept(down)) return down;
  }
  return std::nullopt;
}

// The value to write for each byte of one axis of one frame, so that the quantiser finds the
// same offset and scale over the written values and gives back every byte. Empty when no such
// values can be found: the bytes were not made by this quantiser.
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
  constexpr int32_t kReach = 1 << 14;
  std::optional<float> min = searchAround(-axis.offset * axis.scale, 64, [&](float m) {
    return quantise(m, axis) == 0 && sameBits(-m / axis.scale, axis.offset);
  });
  if (!min) return std::nullopt;
  std::optional<float> max = *min;
  if (high > 0 || !reproduces(*min, *min, axis)) {
    max = searchAround(*min + 255.0f * axis.scale, kReach, [&](float candidate) {
      return candidate >= *min && quantise(candidate, axis) == high &&
             reproduces(*min, candidate, axis);
    });
  }
  if (!max) return std::nullopt;
  values[0] = *min;
  values[high] = *max;
  for (int32_t q = 1; q < high; ++q) {
    if (!used[q]) continue;
    float centre = (static_cast<float>(q) + 0.5f - axis.offset) * axis.scale;
    std::optional<float> value = searchAround(centre, 64, [&](float candidate) {
      return quantise(candidate, axis) == q && candidate >= *min && candidate <= *max;
    });
    if (!value) return std::nullopt;
    values[q] = *value;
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

void copyNormal(float out[3], uint8_t index) {
  const NormalEntry& entry = kNormalTable[index < kNormalCount ? index : 0];
  out[0] = entry.x;
  out[1] = entry.y;
  out[2] = entry.z;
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
      copyNormal(out.normal, record.normalIndex);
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

// Reading OBJ frames with tinyobjloader.
// Needs: tinyobjloader, imported models.
#include "obj_import.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "models/mesh_normals.h"
#include "models/normal_table.h"

namespace kestrum::tools {

namespace {

// One parsed OBJ file: flat arrays of positions, normals and texture coordinates, the shapes whose
// faces index them, and the materials of its library.
struct ObjFile {
  tinyobj::attrib_t attrib;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
};

// Triangulation is off so polygons keep their corner counts as written. Those counts are what
// later frames are compared against and what becomes each face's fan.
bool readObj(const std::string& path, ObjFile& file, std::string& error) {
  tinyobj::ObjReaderConfig config;
  config.triangulate = false;
  config.vertex_color = false;
  tinyobj::ObjReader reader;
  if (!reader.ParseFromFile(path, config)) {
    error = path + ": " + (reader.Error().empty() ? "cannot be read" : reader.Error());
    while (!error.empty() && error.back() == '\n') error.pop_back();
    return false;
  }
  file.attrib = reader.GetAttrib();
  file.shapes = reader.GetShapes();
  file.materials = reader.GetMaterials();
  // tinyobjloader keeps a face's corner count in one byte: a polygon of 256 corners or more
  // keeps all its indices under a wrapped count, which would shift every later face.
  for (const tinyobj::shape_t& shape : file.shapes) {
    size_t counted = 0;
    for (unsigned char size : shape.mesh.num_face_vertices) counted += size;
    // A face of 256 corners records 256 % 256 = 0 in its byte, so the summed sizes fall 256 short
    // of the index list and the file is refused.
    if (counted != shape.mesh.indices.size()) {
      error = path + ": a face has more than 255 corners; split it into smaller polygons";
      return false;
    }
  }
  return true;
}

// width is the floats per entry: 3 for positions and normals, 2 for texture coordinates. With 24
// position floats, indices 0 to 7 pass; negative indices never do.
bool inList(int index, size_t listSize, size_t width) {
  return index >= 0 && static_cast<size_t>(index) < listSize / width;
}

// Clamps to 0 .. 1 and rounds to the nearest byte: 0.5 gives 127.5, which rounds to 128.
uint8_t colourByte(float value) {
  float clamped = value > 0.0f ? std::min(value, 1.0f) : 0.0f;  // not a number reads as 0
  return static_cast<uint8_t>(std::round(clamped * 255.0f));
}

// A corner's position and normal indices in its file, as one key.
uint64_t keyOf(const tinyobj::index_t& index) {
  // Going through uint32_t keeps a missing normal (-1) from sign-extending into the position half.
  // It becomes 0xFFFFFFFF, distinct from normal 0. Texture coordinates are not part of the key;
  // they stay on the corner.
  return static_cast<uint64_t>(static_cast<uint32_t>(index.vertex_index)) << 32 |
         static_cast<uint32_t>(index.normal_index);
}

// The corners of a file in face order, each face's corners reversed unless keepWinding.
std::vector<tinyobj::index_t> cornersOf(const ObjFile& file, bool keepWinding,
                                        std::vector<uint32_t>* faceSizes) {
  std::vector<tinyobj::index_t> corners;
  for (const tinyobj::shape_t& shape : file.shapes) {
    size_t at = 0;
    for (unsigned char size : shape.mesh.num_face_vertices) {
      // Records each face's size as the file states it, before the copy below stops at the end of
      // the index list.
      if (faceSizes != nullptr) faceSizes->push_back(size);
      size_t first = corners.size();
      for (size_t c = 0; c < size && at + c < shape.mesh.indices.size(); ++c) {
        corners.push_back(shape.mesh.indices[at + c]);
      }
      // Reversing all but the first corner keeps the fan's start: corners 5 7 8 6 become 5 6 8 7.
      // Faces of two or fewer corners are left as they are.
      if (!keepWinding && corners.size() - first > 2) {
        std::reverse(corners.begin() + static_cast<std::ptrdiff_t>(first) + 1, corners.end());
      }
      at += size;
    }
  }
  return corners;
}

// Only the position index is required; a negative normal or texture index means the corner has
// none and passes.
bool checkIndices(const std::string& path, const ObjFile& file,
                  const std::vector<tinyobj::index_t>& corners, std::string& error) {
  for (const tinyobj::index_t& corner : corners) {
    bool fine =
        inList(corner.vertex_index, file.attrib.vertices.size(), 3) &&
        (corner.normal_index < 0 || inList(corner.normal_index, file.attrib.normals.size(), 3)) &&
        (corner.texcoord_index < 0 ||
         inList(corner.texcoord_index, file.attrib.texcoords.size(), 2));
    if (!fine) {
      error = path + ": a face names a vertex, normal or texture coordinate that is not there";
      return false;
    }
  }
  return true;
}

// Without a normal index the vertex keeps ImportedVertex's own normal; texture coordinates are not
// read here.
ImportedVertex vertexOf(const ObjFile& file, const tinyobj::index_t& index) {
  ImportedVertex vertex;
  for (int axis = 0; axis < 3; ++axis) {
    vertex.position[axis] = static_cast<float>(file.attrib.vertices[3 * index.vertex_index + axis]);
    if (index.normal_index >= 0) {
      vertex.normal[axis] = static_cast<float>(file.attrib.normals[3 * index.normal_index + axis]);
    }
  }
  return vertex;
}

}  // namespace

bool importObjFrames(const std::vector<std::string>& paths, bool keepWinding, ObjImport& import,
                     std::string& error) {
  import = ObjImport{};
  if (paths.empty()) {
    error = "no OBJ file given";
    return false;
  }
  ObjFile first;
  if (!readObj(paths[0], first, error)) return false;
  std::vector<uint32_t> faceSizes;
  std::vector<tinyobj::index_t> corners = cornersOf(first, keepWinding, &faceSizes);
  if (!checkIndices(paths[0], first, corners, error)) return false;

  ImportedModel& model = import.model;
  // One model vertex per distinct position and normal pair of the first file.
  std::unordered_map<uint64_t, int32_t> vertexOfKey;
  std::vector<int32_t> cornerVertex;
  for (const tinyobj::index_t& corner : corners) {
    // A new key takes the next number and a repeated key keeps its first one: keys A, B, A give
    // vertices 0, 1, 0.
    auto [at, added] = vertexOfKey.emplace(keyOf(corner), static_cast<int32_t>(vertexOfKey.size()));
    cornerVertex.push_back(at->second);
  }
  const auto& texcoords = first.attrib.texcoords;
  bool textured = !texcoords.empty();
  for (size_t t = 0; textured && t + 1 < texcoords.size(); t += 2) {
    model.texU.push_back(static_cast<float>(texcoords[t]));
    // V is stored negated.
    model.texV.push_back(-static_cast<float>(texcoords[t + 1]));
  }
  // One past the file's own coordinates. A (0, 0) pair is appended there at most once, the first
  // time a corner without coordinates is met.
  const int32_t untextured = static_cast<int32_t>(model.texU.size());  // (0, 0), added if needed
  import.hasNormals = !corners.empty();
  size_t at = 0;
  size_t faceIndex = 0;
  for (const tinyobj::shape_t& shape : first.shapes) {
    for (size_t f = 0; f < shape.mesh.num_face_vertices.size(); ++f, ++faceIndex) {
      ImportedFace face;
      // A face beyond material_ids, or with a material that is -1 or out of range, keeps
      // ImportedFace's default colour.
      int material = f < shape.mesh.material_ids.size() ? shape.mesh.material_ids[f] : -1;
      if (material >= 0 && static_cast<size_t>(material) < first.materials.size()) {
        face.red = colourByte(static_cast<float>(first.materials[material].diffuse[0]));
        face.green = colourByte(static_cast<float>(first.materials[material].diffuse[1]));
        face.blue = colourByte(static_cast<float>(first.materials[material].diffuse[2]));
      }
      face.firstCorner = static_cast<uint32_t>(model.corners.size());
      face.cornerCount = faceSizes[faceIndex];
      for (uint32_t c = 0; c < face.cornerCount && at < corners.size(); ++c, ++at) {
        ImportedCorner corner;
        corner.vertex = cornerVertex[at];
        if (textured) {
          corner.texture =
              corners[at].texcoord_index >= 0 ? corners[at].texcoord_index : untextured;
          if (corner.texture == untextured &&
              model.texU.size() == static_cast<size_t>(untextured)) {
            model.texU.push_back(0);
            model.texV.push_back(0);
          }
        }
        import.hasNormals = import.hasNormals && corners[at].normal_index >= 0;
        model.corners.push_back(corner);
      }
      // Recounted from the corners actually added, since the loop above also stops at the end of
      // the corner list.
      face.cornerCount = static_cast<uint32_t>(model.corners.size()) - face.firstCorner;
      model.faces.push_back(face);
    }
  }

  // Frame 0 reuses the first file and its corners. Later files are parsed again and must match the
  // face sizes and the corner total.
  for (size_t frame = 0; frame < paths.size(); ++frame) {
    ObjFile other;
    const ObjFile* file = &first;
    std::vector<tinyobj::index_t> frameCorners;
    if (frame > 0) {
      if (!readObj(paths[frame], other, error)) return false;
      std::vector<uint32_t> sizes;
      frameCorners = cornersOf(other, keepWinding, &sizes);
      if (sizes != faceSizes || frameCorners.size() != corners.size()) {
        error = paths[frame] + ": its faces differ from those of " + paths[0];
        return false;
      }
      if (!checkIndices(paths[frame], other, frameCorners, error)) return false;
      file = &other;
    }
    const std::vector<tinyobj::index_t>& source = frame > 0 ? frameCorners : corners;
    // Each frame has one vertex per key of the first file, filled through the first file's
    // corner-to-vertex map.
    std::vector<ImportedVertex>& vertices = model.frames.emplace_back(vertexOfKey.size());
    std::vector<int64_t> keyOfVertex(vertexOfKey.size(), -1);
    for (size_t c = 0; c < source.size(); ++c) {
      int32_t v = cornerVertex[c];
      int64_t key = static_cast<int64_t>(keyOf(source[c]));
      // If corners 0 and 5 share vertex 2 in the first file but name different position and normal
      // pairs here, the frames cannot share one vertex list, so the file is refused.
      if (keyOfVertex[v] >= 0 && keyOfVertex[v] != key) {
        error =
            paths[frame] + ": its faces do not share vertices the way those of " + paths[0] + " do";
        return false;
      }
      keyOfVertex[v] = key;
      vertices[v] = vertexOf(*file, source[c]);
    }
  }
  return true;
}

void giveComputedNormals(ImportedModel& model, bool smooth) {
  // Works on a copy in which each corner gets a vertex of its own, so every corner can take its
  // own computed normal. The copy then replaces the model, and vertex sharing is gone.
  ImportedModel split = model;
  for (size_t f = 0; f < model.frames.size(); ++f) {
    split.frames[f].clear();
    for (const ImportedCorner& corner : model.corners) {
      split.frames[f].push_back(model.frames[f][static_cast<size_t>(corner.vertex)]);
    }
  }
  for (size_t c = 0; c < split.corners.size(); ++c)
    split.corners[c].vertex = static_cast<int32_t>(c);
  MeshObjectX mesh;
  packImportedModel(mesh, split);
  computeNormals(mesh, true, smooth, false);
  for (size_t f = 0; f < split.frames.size(); ++f) {
    size_t record = 0;
    for (const ImportedFace& face : split.faces) {
      // Records run face by face as one marker followed by the face's corners. Two triangles
      // occupy records 0 (marker), 1 to 3, 4 (marker) and 5 to 7, and record advances in step.
      ++record;  // the face's fan marker
      for (uint32_t c = 0; c < face.cornerCount; ++c, ++record) {
        copyNormalEntry(split.frames[f][face.firstCorner + c].normal,
                        mesh.frames[f].packed[record].normalIndex);
      }
    }
  }
  model = std::move(split);
}

}  // namespace kestrum::tools

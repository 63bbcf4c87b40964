// The records of a model: a part's mesh with its animation frames, the unpacked vertex that
// drawing hands to GL, and the 7-byte packed vertex that the model files store.
// Every frame is held twice: packed (quantised positions, normal indices into the table of
// normal_table.h, colour indices into the part's colour table) and decoded into a list of
// independent triangles. The packed form is the truth: files are read into it and written from
// it, and `build` decodes it again whenever it changed.
// The colour table holds packed colours (red in bits 0..7, green 8..15, blue 16..23) and four
// codes: a packed vertex whose entry is one of the primitive codes (-1, -2, -3) is a marker that
// carries no geometry and only restarts triangle assembly; the code -4 is a vertex without
// colour (drawn white).
// Needs: nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrum {

// Colour-table codes.
inline constexpr uint32_t kTrianglesCode = 0xFFFFFFFF;  // independent triangles follow
inline constexpr uint32_t kStripCode = 0xFFFFFFFE;      // a triangle strip follows
inline constexpr uint32_t kFanCode = 0xFFFFFFFD;        // a triangle fan follows
inline constexpr uint32_t kLastColour = 0xFFFFFFFB;     // every entry above is no colour
inline constexpr uint32_t kWhite = 0xFFFFFF;

// -1, -2 and -3: the vertex is a marker.
inline bool isPrimitiveCode(uint32_t entry) { return entry >= kFanCode; }
// -4 .. -1: red, green and blue are 1.
inline bool isColourless(uint32_t entry) { return entry > kLastColour; }

// The vertex that drawing reads: GL is given this record's size as the stride, positions at its
// start, normals after them, u and v next, red, green and blue at its end.
struct MeshVertex {
  float position[3] = {0, 0, 0};
  float normal[3] = {0, 0, 0};
  float u = 0;
  float v = 0;
  float work[3] = {0, 0, 0};      // left 0 here; the bump-mapping light writes its colour here
  float tangent[3] = {0, 0, 0};   // second normal
  float binormal[3] = {0, 0, 0};  // third normal; cel shading writes its ramp s, t here
  uint32_t colour = 0;            // the colour-table entry: packed colour or code
  uint8_t colourIndex = 0;
  float red = 0;  // 0 .. 1
  float green = 0;
  float blue = 0;
};

// The vertex's colour and its red, green and blue from a colour entry (1, 1, 1 for a code of
// no colour).
inline void setVertexColour(MeshVertex& vertex, uint32_t entry) {
  vertex.colour = entry;
  if (isColourless(entry)) {
    vertex.red = vertex.green = vertex.blue = 1.0f;
    return;
  }
  vertex.red = static_cast<float>(entry & 0xFF) / 255.0f;
  vertex.green = static_cast<float>((entry >> 8) & 0xFF) / 255.0f;
  vertex.blue = static_cast<float>((entry >> 16) & 0xFF) / 255.0f;
}

static_assert(offsetof(MeshVertex, normal) == 12);
static_assert(offsetof(MeshVertex, u) == 24);
static_assert(offsetof(MeshVertex, red) == 76);
static_assert(sizeof(MeshVertex) == 88);

// One vertex as the files store it (plus the two tangent-space indices, which they do not).
struct PackedVertex {
  uint8_t x = 0;  // quantised position: (x - offset) * scale decodes it
  uint8_t y = 0;
  uint8_t z = 0;
  uint8_t normalIndex = 0;
  uint8_t tangentIndex = 0;   // 0 for everything read from files until normals are computed
  uint8_t binormalIndex = 0;  // likewise
  uint8_t colourIndex = 0;    // into the part's colour table
};

struct MeshFrame {
  std::vector<MeshVertex> input;      // unpacked vertices being built or imported
  std::vector<MeshVertex> triangles;  // decoded: three vertices per triangle
  std::vector<PackedVertex> packed;   // the frame's packed stream, markers included
  float offset[3] = {0, 0, 0};        // dequantisation offset x, y, z
  float scale[3] = {0, 0, 0};         // dequantisation scale x, y, z
  float radius = 0;                   // bounding sphere
  float centre[3] = {0, 0, 0};
};

class MeshObject {
 public:
  MeshObject() = default;
  MeshObject(const MeshObject&) = default;
  MeshObject(MeshObject&&) = default;
  MeshObject& operator=(const MeshObject&) = default;
  MeshObject& operator=(MeshObject&&) = default;
  virtual ~MeshObject() = default;

  // Decodes the packed frames into the triangle lists. A bare mesh has nothing to decode into;
  // the parts of the model slots (MeshObjectX) do it.
  virtual void build() {}

  std::vector<MeshFrame> frames;
  // The working copy of the current pose: after build, frame 0's triangle list. Drawing
  // overwrites it when a special light computes per-vertex values on the blended pose (or the
  // driver will not map a buffer); other blends go straight into GL's buffer.
  std::vector<MeshVertex> vertices;
  // Texture u and v per packed record of frame 0; record k of every frame uses entry k. v is
  // stored with the opposite sign of the v that drawing uses (decoding negates it).
  std::vector<float> texU;
  std::vector<float> texV;
  std::vector<uint32_t> colours;  // the colour table
  uint8_t normalsValid = 0;       // the normal indices are final (read from a file, computed)
  uint8_t tangentsValid = 0;      // the tangent and binormal indices have been computed
};

// One corner of frame 0's triangle list, for the stencil-shadow silhouettes: the triangle across
// the edge from this corner to the next one of its triangle (-1 = none), and whether that edge
// is on the silhouette as last computed.
struct EdgeRecord {
  int32_t neighbour = -1;
  uint8_t silhouette = 0;
};

// A part of a model slot. The GL names are made and used by drawing; the model slots release
// them (through the hooks of model_graphics.h) whenever the part is cleared or rebuilt.
class MeshObjectX : public MeshObject {
 public:
  // Decodes every frame, copies frame 0's triangles to `vertices` and sets hasVertexColours.
  // GL buffers made from the old triangles are released first.
  void build() override;

  uint32_t bufferA = 0;           // GL buffer of frame 0's triangle list, 0 = none
  uint32_t bufferB = 0;           // GL buffer streamed with blended or lit vertices, 0 = none
  int32_t hasVertexColours = 0;   // a colour-table entry other than white and the codes
  uint32_t rampTexture = 0;       // GL texture of the cel-shading ramp, 0 = none
  float rampScale = 0;            // 1 / the ramp texture's height
  std::vector<EdgeRecord> edges;  // one per corner of frame 0's triangle list, built on use
  std::vector<uint8_t> facing;    // per triangle: faces the shadow light
  // Indices into the slot's own textures for texture units 0 and 1 (parts of a multi-part
  // description); -1 = no texture.
  int32_t textureA = -1;
  int32_t textureB = -1;
};

// Empties a list; with release set its memory is given back too.
template <class T>
void emptyList(std::vector<T>& list, bool release) {
  if (release) {
    std::vector<T>().swap(list);
  } else {
    list.clear();
  }
}

// Empties the texture tables, the colours, the working vertices and every frame's lists, then
// the frame list itself; with release set, their memory is given back too. Both valid flags
// become 0.
void clearMesh(MeshObject& mesh, bool release);

}  // namespace kestrum

// Decoding packed frames into triangles: strips and fans keep their winding, every field of a
// decoded vertex, the vertex-colour flag and the bounding spheres.
#include "models/mesh_decoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/normal_table.h"

namespace kestrum {
namespace {

// A one-frame part whose colour table is {code, white} and whose records are the given stream:
// 'm' a marker (colour 0), a digit d a vertex at x = d (colour 1).
MeshObjectX partFromStream(uint32_t code, const std::string& stream) {
  // The colour table puts the primitive code at index 0 and white at index 1, so each 'm' record
  // is a marker and each digit record is plain geometry.
  MeshObjectX part;
  part.colours = {code, kWhite};
  part.frames.resize(1);
  MeshFrame& frame = part.frames[0];
  // Scale 1 on each axis makes a decoded x equal its packed byte, provided the offset is zero.
  // That is what lets trianglesOf read positions back as digits.
  for (int axis = 0; axis < 3; ++axis) frame.scale[axis] = 1;
  for (char c : stream) {
    PackedVertex record;
    if (c == 'm') {
      record.colourIndex = 0;
    } else {
      record.x = static_cast<uint8_t>(c - '0');
      record.colourIndex = 1;
    }
    frame.packed.push_back(record);
  }
  return part;
}

// Writes each triangle vertex's x as one digit, with a space after every third vertex except the
// last: six vertices at x = 1, 2, 3, 3, 2, 4 give "123 324". Positions above 9 would not map to
// digits.
std::string trianglesOf(const MeshObjectX& part) {
  std::string out;
  const std::vector<MeshVertex>& list = part.frames[0].triangles;
  for (size_t i = 0; i < list.size(); ++i) {
    out += static_cast<char>('0' + static_cast<int>(list[i].position[0]));
    if (i % 3 == 2 && i + 1 < list.size()) out += ' ';
  }
  return out;
}

struct AssemblyCase {
  const char* name;
  uint32_t code;
  const char* stream;
  const char* triangles;
};

TEST(MeshDecoding, AssemblesStripsFansAndTriangles) {
  // In a strip each odd triangle swaps its first two corners (2, 3, 4 becomes 324). A fan keeps
  // vertex 1 as the first corner. Leftovers short of a triangle are dropped. A marker restarts the
  // count, so the strip 3456 after "m12m" yields 345, then 546.
  const AssemblyCase cases[] = {
      {"strip keeps its winding", kStripCode, "m12345", "123 324 345"},
      {"fan keeps its first corner", kFanCode, "m12345", "123 134 145"},
      {"triangles, a leftover vertex", kTrianglesCode, "m1234567", "123 456"},
      {"a stream starts as triangles", kStripCode, "123456", "123 456"},
      {"a marker drops a half triangle", kStripCode, "m12m3456", "345 546"},
      {"a second strip starts even", kStripCode, "m1234m5678", "123 324 567 768"},
  };
  for (const AssemblyCase& c : cases) {
    MeshObjectX part = partFromStream(c.code, c.stream);
    part.build();
    EXPECT_EQ(trianglesOf(part), c.triangles) << c.name;
    EXPECT_EQ(part.vertices.size(), part.frames[0].triangles.size()) << c.name;
  }
}

TEST(MeshDecoding, DecodesEveryFieldOfARecord) {
  MeshObjectX part;
  part.colours = {0x336699, 0xFFFFFFFC};  // a colour, and a vertex without colour
  part.texU = {0.25f, 0.5f, 0.75f};
  part.texV = {0.125f, -1.0f, 0.0f};
  part.frames.resize(1);
  MeshFrame& frame = part.frames[0];
  frame.offset[0] = 10;
  frame.offset[1] = -2;
  frame.offset[2] = 0.5f;
  frame.scale[0] = 0.5f;
  frame.scale[1] = 2;
  frame.scale[2] = 1;
  // Records list x, y, z, the normal, tangent and binormal table indices and the colour index, as
  // the assertions below read them. There is no leading marker, so the three records form one
  // triangle.
  frame.packed = {{20, 0, 3, 52, 32, 5, 0}, {10, 1, 1, 5, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 0}};
  part.build();
  ASSERT_EQ(frame.triangles.size(), 3u);
  const MeshVertex& first = frame.triangles[0];
  EXPECT_EQ(first.position[0], 5.0f);  // (20 - 10) * 0.5
  EXPECT_EQ(first.position[1], 4.0f);  // (0 + 2) * 2
  // z follows the same rule, (byte minus offset) times scale: (3 - 0.5) * 1 = 2.5.
  EXPECT_EQ(first.position[2], 2.5f);
  EXPECT_EQ(first.normal[0], kNormalTable[52].x);
  EXPECT_EQ(first.tangent[1], kNormalTable[32].y);
  EXPECT_EQ(first.binormal[2], kNormalTable[5].z);
  EXPECT_EQ(first.colour, 0x336699u);
  EXPECT_EQ(first.colourIndex, 0);
  // The low byte of 0x336699 becomes red and the high byte blue.
  EXPECT_FLOAT_EQ(first.red, 0x99 / 255.0f);
  EXPECT_FLOAT_EQ(first.green, 0x66 / 255.0f);
  EXPECT_FLOAT_EQ(first.blue, 0x33 / 255.0f);
  EXPECT_EQ(first.u, 0.25f);
  EXPECT_EQ(first.v, -0.125f);  // stored negated
  const MeshVertex& second = frame.triangles[1];
  // 0xFFFFFFFC keeps its raw value but draws as white, and its stored v of -1 is negated to 1.
  EXPECT_EQ(second.colour, 0xFFFFFFFCu);
  EXPECT_EQ(second.red, 1.0f);
  EXPECT_EQ(second.v, 1.0f);
  // The flag is set because 0x336699 is neither white, nor a code, nor 0xFFFFFFFC.
  EXPECT_EQ(part.hasVertexColours, 1);

  part.texU.clear();  // no texture coordinates: u = v = 0
  part.texV.clear();
  part.build();
  EXPECT_EQ(frame.triangles[0].u, 0.0f);
  EXPECT_EQ(frame.triangles[0].v, 0.0f);
}

TEST(MeshDecoding, VertexColoursAreAnythingButWhiteAndCodes) {
  // Only white, the three primitive codes and 0xFFFFFFFC count as no colour. An empty table has
  // none, while near-white 0xFFFFFE and black both count.
  EXPECT_EQ(findVertexColours({kWhite, kStripCode, kFanCode, kTrianglesCode, 0xFFFFFFFC}), 0);
  EXPECT_EQ(findVertexColours({}), 0);
  EXPECT_EQ(findVertexColours({kWhite, 0xFFFFFE}), 1);
  EXPECT_EQ(findVertexColours({kStripCode, 0}), 1);  // black is a colour
}

TEST(MeshDecoding, BoundsAreTheMeanCornerAndTheFarthestCorner) {
  // The vertices sit at x = 0, 4 and 8, so the centre is their mean, 4, and the radius is the
  // distance to the farthest corner, also 4.
  MeshObjectX part = partFromStream(kTrianglesCode, "m048");
  part.frames.push_back(MeshFrame{});  // a frame without triangles
  // Setting the radius to 7 beforehand shows that computeBounds resets a frame without triangles
  // to 0 rather than leaving its old value.
  part.frames[1].radius = 7;
  part.build();
  computeBounds(part);
  EXPECT_FLOAT_EQ(part.frames[0].centre[0], 4.0f);
  EXPECT_EQ(part.frames[0].centre[1], 0.0f);
  EXPECT_FLOAT_EQ(part.frames[0].radius, 4.0f);
  EXPECT_EQ(part.frames[1].radius, 0.0f);

  MeshObjectX point = partFromStream(kTrianglesCode, "m222");  // all corners at one place
  point.build();
  computeBounds(point);
  EXPECT_EQ(point.frames[0].radius, 0.0f);
  EXPECT_FLOAT_EQ(point.frames[0].centre[0], 2.0f);
}

}  // namespace
}  // namespace kestrum

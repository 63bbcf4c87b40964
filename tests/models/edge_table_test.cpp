// The edge table, facing and silhouettes. The hashed table is compared with the plain pairwise
// scan (written out below, slow and obvious) on every fixture: closed and open meshes, fans and
// strips with markers, edges shared by three and more triangles, degenerate triangles, records
// within the tolerance of one another, corners that are not finite points, random soups.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model_fixtures_support.h"
#include "models/edge_table.h"
#include "models/mesh_decoding.h"

namespace kestrum {
namespace {

using namespace kestrum::testing;

// --- The pairwise scan, as the table is defined ----------------------------------------------

std::vector<int32_t> scannedIdentities(const MeshObject& mesh) {
  std::vector<int32_t> identities;
  const MeshFrame& frame = mesh.frames[0];
  for (const MeshVertex& corner : frame.triangles) {
    int32_t identity = -1;
    for (int32_t k = 0; k < static_cast<int32_t>(frame.packed.size()); ++k) {
      MeshVertex record = decodeRecord(mesh, frame, k);
      if (cornersCoincide(corner.position, record.position)) {
        identity = k;
        break;
      }
    }
    identities.push_back(identity);
  }
  return identities;
}

std::vector<int32_t> scannedNeighbours(const std::vector<int32_t>& id) {
  const int32_t n = static_cast<int32_t>(id.size() / 3);
  std::vector<int32_t> neighbour(id.size(), -1);
  auto end = [&](int32_t t, int32_t i, int32_t which) { return id[t * 3 + (i + which) % 3]; };
  for (int32_t a = 0; a + 1 < n; ++a) {
    for (int32_t e = 0; e < 3; ++e) {
      if (neighbour[a * 3 + e] != -1) continue;
      for (int32_t b = a + 1; b < n; ++b) {
        for (int32_t f = 0; f < 3; ++f) {
          bool same = end(a, e, 0) == end(b, f, 0) && end(a, e, 1) == end(b, f, 1);
          bool swapped = end(a, e, 0) == end(b, f, 1) && end(a, e, 1) == end(b, f, 0);
          if (same || swapped) {
            neighbour[a * 3 + e] = b;
            neighbour[b * 3 + f] = a;
          }
        }
      }
    }
  }
  return neighbour;
}

// --- Fixtures ----------------------------------------------------------------------------------

MeshObjectX builtPart(const TestMesh& mesh) {
  MeshObjectX part = packedPart(mesh);
  part.build();
  return part;
}

// Independent triangles straight from quantised corners (x, y, z bytes), one colour.
MeshObjectX partFromCorners(const std::vector<std::array<uint8_t, 3>>& corners, float scale = 1,
                            float offset = 0) {
  MeshObjectX part;
  part.colours = {0xFFFFFF};
  MeshFrame frame;
  for (int axis = 0; axis < 3; ++axis) {
    frame.scale[axis] = scale;
    frame.offset[axis] = offset;
  }
  for (const auto& c : corners) {
    PackedVertex record;
    record.x = c[0];
    record.y = c[1];
    record.z = c[2];
    frame.packed.push_back(record);
  }
  part.frames.push_back(frame);
  part.build();
  return part;
}

// Three and four triangles on the edge (0,0,0)-(1,0,0), then a copy of the first.
MeshObjectX finPart() {
  return partFromCorners({{0, 0, 0},
                          {1, 0, 0},
                          {0, 1, 0},  // 0
                          {1, 0, 0},
                          {0, 0, 0},
                          {0, 0, 1},  // 1
                          {0, 0, 0},
                          {1, 0, 0},
                          {0, 2, 2},  // 2
                          {0, 9, 9},
                          {0, 0, 0},
                          {1, 0, 0},  // 3
                          {0, 0, 0},
                          {1, 0, 0},
                          {0, 1, 0}});  // 4: 0 again
}

// A triangle with two equal corners, next to a proper one and an edge of three equal ends.
MeshObjectX degeneratePart() {
  return partFromCorners({{0, 0, 0},
                          {1, 0, 0},
                          {0, 0, 0},
                          {0, 0, 0},
                          {1, 0, 0},
                          {1, 1, 0},
                          {2, 2, 2},
                          {2, 2, 2},
                          {2, 2, 2},
                          {2, 2, 2},
                          {2, 2, 2},
                          {3, 3, 3}});
}

// A scale so small that neighbouring quantised steps lie within the tolerance: record 3 lies
// 4e-6 from record 0 and record 7 4e-6 from record 1, so each is known by the earlier one.
MeshObjectX nearRecordsPart() {
  return partFromCorners({{0, 0, 0},
                          {10, 0, 0},
                          {0, 10, 0},
                          {1, 0, 0},
                          {0, 10, 0},
                          {10, 0, 0},
                          {10, 10, 0},
                          {9, 0, 0},
                          {1, 0, 0}},
                         4e-6f);
}

// Positions that overflow: (q - 0) * 3e38 is infinite from q = 2 on, so those corners match
// nothing and their edges only each other.
MeshObjectX overflowingPart() {
  return partFromCorners({{0, 0, 0},
                          {1, 0, 0},
                          {2, 0, 0},
                          {2, 0, 0},
                          {1, 0, 0},
                          {3, 0, 0},
                          {0, 0, 0},
                          {0, 1, 0},
                          {5, 5, 5}},
                         3e38f);
}

// Every corner not a number.
MeshObjectX notANumberPart() {
  return partFromCorners({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}}, 1,
                         std::numeric_limits<float>::quiet_NaN());
}

// Triangles with corners drawn from a few grid points: many shared, fins and doubles.
MeshObjectX randomSoup(unsigned seed, int triangles, int span) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> coordinate(0, span);
  std::vector<std::array<uint8_t, 3>> corners;
  for (int i = 0; i < triangles * 3; ++i) {
    corners.push_back(
        {static_cast<uint8_t>(coordinate(random)), static_cast<uint8_t>(coordinate(random)), 0});
  }
  return partFromCorners(corners, 0.5f, 3);
}

// A strip after the code -2: five vertices give three triangles sharing two edges.
MeshObjectX stripPart() {
  MeshObjectX part;
  part.colours = {kStripCode, 0xFFFFFF};
  MeshFrame frame;
  for (int axis = 0; axis < 3; ++axis) frame.scale[axis] = 1;
  PackedVertex marker;
  marker.colourIndex = 0;
  frame.packed.push_back(marker);
  for (std::array<uint8_t, 3> p :
       std::vector<std::array<uint8_t, 3>>{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}}) {
    PackedVertex record;
    record.x = p[0];
    record.y = p[1];
    record.z = p[2];
    record.colourIndex = 1;
    frame.packed.push_back(record);
  }
  part.frames.push_back(frame);
  part.build();
  return part;
}

struct Fixture {
  std::string name;
  MeshObjectX part;
};

std::vector<Fixture> fixtures() {
  std::vector<Fixture> all;
  all.push_back({"closed cube, clockwise", builtPart(cubeMesh(true))});
  all.push_back({"closed cube, counter-clockwise", builtPart(cubeMesh(false))});
  all.push_back({"open grid", builtPart(gridMesh(4))});
  all.push_back({"sphere", builtPart(sphereMesh(300))});
  all.push_back({"quad of two fan triangles", builtPart(uvQuadMesh())});
  all.push_back({"strip", stripPart()});
  all.push_back({"fin of four triangles and a double", finPart()});
  all.push_back({"degenerate triangles", degeneratePart()});
  all.push_back({"records within the tolerance", nearRecordsPart()});
  all.push_back({"overflowing positions", overflowingPart()});
  all.push_back({"positions not a number", notANumberPart()});
  for (unsigned seed = 1; seed <= 6; ++seed) {
    all.push_back({"random soup " + std::to_string(seed), randomSoup(seed, 60, seed % 3 + 2)});
  }
  return all;
}

TEST(EdgeTable, HashedTableEqualsThePairwiseScanOnEveryFixture) {
  for (Fixture& fixture : fixtures()) {
    SCOPED_TRACE(fixture.name);
    std::vector<int32_t> identities = cornerIdentities(fixture.part);
    ASSERT_EQ(identities, scannedIdentities(fixture.part));
    buildEdgeTable(fixture.part);
    std::vector<int32_t> neighbours;
    for (const EdgeRecord& edge : fixture.part.edges) neighbours.push_back(edge.neighbour);
    EXPECT_EQ(neighbours, scannedNeighbours(identities));
  }
}

TEST(EdgeTable, IdentitiesAndLinksOfTheSpecialFixtures) {
  // The fin: triangle 0 links its shared edge to the last triangle that has it, the others to
  // triangle 0, whatever the order of the ends.
  MeshObjectX fin = finPart();
  buildEdgeTable(fin);
  std::vector<int32_t> shared;
  for (int32_t t = 0; t < 5; ++t) {
    for (int32_t i = 0; i < 3; ++i) {
      const float* a = fin.frames[0].triangles[t * 3 + i].position;
      const float* b = fin.frames[0].triangles[t * 3 + (i + 1) % 3].position;
      if (a[1] == 0 && a[2] == 0 && b[1] == 0 && b[2] == 0)
        shared.push_back(fin.edges[t * 3 + i].neighbour);
    }
  }
  EXPECT_EQ(shared, (std::vector<int32_t>{4, 0, 0, 0, 0}));

  EXPECT_EQ(cornerIdentities(nearRecordsPart()), (std::vector<int32_t>{0, 1, 2, 0, 2, 1, 6, 1, 0}));
  EXPECT_EQ(cornerIdentities(overflowingPart()),
            (std::vector<int32_t>{0, 1, -1, -1, 1, -1, 0, 7, -1}));
  EXPECT_EQ(cornerIdentities(notANumberPart()), (std::vector<int32_t>(6, -1)));

  MeshObjectX empty;
  EXPECT_TRUE(cornerIdentities(empty).empty());
  buildEdgeTable(empty);
  EXPECT_TRUE(empty.edges.empty());
}

// --- Silhouettes -------------------------------------------------------------------------------

using Point = std::array<float, 3>;
using Segment = std::pair<Point, Point>;

// Rounded to 1/10: packing truncates, so a corner at 1 decodes to 0.992.
Segment segmentOf(const float* a, const float* b) {
  auto rounded = [](const float* v) {
    Point p;
    for (int axis = 0; axis < 3; ++axis) p[axis] = std::round(v[axis] * 10.0f) / 10.0f;
    return p;
  };
  Point p = rounded(a);
  Point q = rounded(b);
  return p < q ? Segment{p, q} : Segment{q, p};
}

std::set<Segment> silhouetteOf(MeshObjectX& part, const float (&light)[3]) {
  if (part.edges.empty()) buildEdgeTable(part);
  const std::vector<MeshVertex>& triangles = part.frames[0].triangles;
  computeFacing(triangles.data(), triangles.size() / 3, light, part.facing);
  markSilhouettes(part.edges, part.facing, triangles.data());
  std::set<Segment> segments;
  for (size_t corner = 0; corner < part.edges.size(); ++corner) {
    if (part.edges[corner].silhouette == 0) continue;
    size_t next = corner / 3 * 3 + (corner + 1) % 3;
    EXPECT_TRUE(
        segments.insert(segmentOf(triangles[corner].position, triangles[next].position)).second)
        << "an edge twice on the silhouette";
  }
  return segments;
}

// The edges of the cube of side 2 around the origin that join two of its corners given by
// their signs, e.g. "+++" to "++-".
std::set<Segment> cubeEdges(const std::vector<std::pair<std::string, std::string>>& pairs) {
  auto corner = [](const std::string& signs) {
    Point p;
    for (int axis = 0; axis < 3; ++axis) p[axis] = signs[axis] == '+' ? 1.0f : -1.0f;
    return p;
  };
  std::set<Segment> segments;
  for (const auto& [a, b] : pairs) {
    Point p = corner(a), q = corner(b);
    segments.insert(p < q ? Segment{p, q} : Segment{q, p});
  }
  return segments;
}

TEST(EdgeTable, ClosedCubeSilhouetteJoinsLitAndUnlitFaces) {
  const std::set<Segment> top =
      cubeEdges({{"-+-", "++-"}, {"++-", "+++"}, {"+++", "-++"}, {"-++", "-+-"}});
  const std::set<Segment> right =
      cubeEdges({{"+--", "++-"}, {"++-", "+++"}, {"+++", "+-+"}, {"+-+", "+--"}});
  const std::set<Segment> topAndRight = cubeEdges({{"-+-", "++-"},
                                                   {"+++", "-++"},
                                                   {"-++", "-+-"},
                                                   {"+--", "++-"},
                                                   {"+++", "+-+"},
                                                   {"+-+", "+--"}});
  const std::set<Segment> corner = cubeEdges({{"-++", "-+-"},
                                              {"-+-", "++-"},
                                              {"++-", "+--"},
                                              {"+--", "+-+"},
                                              {"+-+", "--+"},
                                              {"--+", "-++"}});
  // A cube wound the other way faces the light with its inner sides: the same edges, except
  // where a face is edge-on to the light and is lit neither way.
  const struct {
    const char* name;
    float light[3];
    const std::set<Segment>& clockwise;
    const std::set<Segment>& counterClockwise;
    bool inTopPlane = false;  // the light's y is the top face's, as decoded
  } cases[] = {
      {"above", {0, 10, 0}, top, top},
      {"far to the right", {1000, 0, 0}, right, right},
      {"above and to the right", {10, 10, 0}, topAndRight, topAndRight},
      {"beyond a corner: a hexagon", {10, 10, 10}, corner, corner},
      {"in the plane of the top face", {10, 1, 0}, right, topAndRight, true},
  };
  const std::set<Segment> none;
  for (bool clockwise : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) +
                   (clockwise ? ", clockwise cube" : ", counter-clockwise cube"));
      MeshObjectX cube = builtPart(cubeMesh(clockwise));
      float light[3] = {c.light[0], c.light[1], c.light[2]};
      if (c.inTopPlane) {
        light[1] = -1e30f;
        for (const MeshVertex& v : cube.frames[0].triangles)
          light[1] = std::max(light[1], v.position[1]);
      }
      EXPECT_EQ(silhouetteOf(cube, light), clockwise ? c.clockwise : c.counterClockwise);
    }
  }
  MeshObjectX cube = builtPart(cubeMesh(true));
  EXPECT_EQ(silhouetteOf(cube, {0, 0, 0}), none) << "a light inside faces no face";
}

TEST(EdgeTable, OpenMeshHasItsBorderOnTheSilhouette) {
  // The grid's quads run counter-clockwise seen from above: they face a light below.
  std::set<Segment> border;
  for (float i = 0; i < 2; ++i) {
    border.insert(segmentOf(Point{i, 0, 0}.data(), Point{i + 1, 0, 0}.data()));
    border.insert(segmentOf(Point{i, 0, 2}.data(), Point{i + 1, 0, 2}.data()));
    border.insert(segmentOf(Point{0, 0, i}.data(), Point{0, 0, i + 1}.data()));
    border.insert(segmentOf(Point{2, 0, i}.data(), Point{2, 0, i + 1}.data()));
  }
  MeshObjectX grid = builtPart(gridMesh(2));
  EXPECT_EQ(silhouetteOf(grid, {1, -5, 1}), border);
  EXPECT_TRUE(silhouetteOf(grid, {1, 5, 1}).empty());
}

TEST(EdgeTable, FacingIsSeenFromEachTriangleNotFromTheOrigin) {
  // A face far from the model's origin, turned away from a light that lies between the origin
  // and the face: seen from the origin the light is on its front side, seen from the face not.
  MeshObjectX part = partFromCorners({{100, 0, 0}, {100, 0, 1}, {100, 1, 0}});
  const std::vector<MeshVertex>& triangle = part.frames[0].triangles;
  std::vector<uint8_t> facing;
  computeFacing(triangle.data(), 1, {50, 0, 0}, facing);
  EXPECT_EQ(facing, std::vector<uint8_t>{0});
  computeFacing(triangle.data(), 1, {150, 0, 0}, facing);
  EXPECT_EQ(facing, std::vector<uint8_t>{1});
}

TEST(EdgeTable, EdgesOfMoreThanTwoTrianglesKeepTheVolumeClosed) {
  // A pyramid's top built as a ball's pole is: each step a triangle up to the apex, then a flat
  // one whose last two corners are both the apex, folded onto the edge to the apex. Each edge to
  // the apex thus belongs to two triangles and a flat one twice; its first triangle links it to
  // the flat one.
  const std::array<uint8_t, 3> ring[4] = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
  const std::array<uint8_t, 3> apex = {2, 2, 2};
  std::vector<std::array<uint8_t, 3>> corners;
  for (int s = 0; s < 4; ++s) {
    for (const auto& c : {ring[s], ring[(s + 1) % 4], apex, ring[s], apex, apex}) {
      corners.push_back(c);
    }
  }
  MeshObjectX pole = partFromCorners(corners);
  auto point = [](const std::array<uint8_t, 3>& c) {
    return Point{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
  };
  auto segment = [&](const std::array<uint8_t, 3>& a, const std::array<uint8_t, 3>& b) {
    Point p = point(a), q = point(b);
    return segmentOf(p.data(), q.data());
  };
  std::set<Segment> base;
  for (int s = 0; s < 4; ++s) base.insert(segment(ring[s], ring[(s + 1) % 4]));
  // Lit from above: only the open base, nothing toward the apex between two lit sides.
  EXPECT_EQ(silhouetteOf(pole, {2, 10, 2}), base);
  // Lit from the side x = 0 only: that side's three edges, whichever triangle links to which.
  EXPECT_EQ(silhouetteOf(pole, {-10, 1, 2}),
            (std::set<Segment>{segment(ring[3], ring[0]), segment(ring[0], apex),
                               segment(apex, ring[3])}));
  // From the side z = 0: the same there.
  EXPECT_EQ(silhouetteOf(pole, {2, 1, -10}),
            (std::set<Segment>{segment(ring[0], ring[1]), segment(ring[1], apex),
                               segment(apex, ring[0])}));
  // A plate: a face and the same face wound the other way. One of them faces the light from
  // either side, and the border is the silhouette.
  MeshObjectX plate =
      partFromCorners({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 0}, {0, 4, 0}, {4, 0, 0}});
  const std::set<Segment> border = {segment({0, 0, 0}, {4, 0, 0}), segment({4, 0, 0}, {0, 4, 0}),
                                    segment({0, 4, 0}, {0, 0, 0})};
  EXPECT_EQ(silhouetteOf(plate, {1, 1, 10}), border);
  EXPECT_EQ(silhouetteOf(plate, {1, 1, -10}), border);
}

TEST(EdgeTable, SilhouettesStayWithinAShorterFacingList) {
  // Edges of triangles the facing list does not reach are cleared, and a neighbour beyond it
  // counts as open.
  MeshObjectX cube = builtPart(cubeMesh(true));
  buildEdgeTable(cube);
  for (EdgeRecord& edge : cube.edges) edge.silhouette = 1;
  std::vector<uint8_t> facing(2, 1);  // the first face, lit
  markSilhouettes(cube.edges, facing, cube.frames[0].triangles.data());
  int marked = 0;
  for (size_t corner = 0; corner < cube.edges.size(); ++corner) {
    if (corner >= 6) {
      EXPECT_EQ(cube.edges[corner].silhouette, 0);
    }
    marked += cube.edges[corner].silhouette;
  }
  EXPECT_EQ(marked, 4);  // the face's border, not its diagonal
}

}  // namespace
}  // namespace kestrum

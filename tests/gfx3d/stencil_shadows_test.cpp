// Shadow volumes without a display: a closed caster's volume, closed at its far end the way the
// far plane closes it, is a closed surface whose every edge is met once in each direction, and
// its outside runs clockwise, for a cube wound either way and balls with flat triangles, and any
// light outside them; an open
// caster's volume has a quad at each border edge.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gfx3d/scene_models_support.h"
#include "gfx3d/stencil_shadows.h"
#include "models/edge_table.h"
#include "models/model_slots.h"

namespace kestrum {
namespace {

using namespace kestrum::testing;

constexpr int kSlot = 7;

// A cube of side 2 * half around the origin; every face's outside clockwise or not.
ModelFrame cube(float half, bool clockwise) {
  static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                  {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  auto corner = [half](int index) {
    ModelVertex vertex;
    vertex.x = (index & 4) ? half : -half;
    vertex.y = (index & 2) ? half : -half;
    vertex.z = (index & 1) ? half : -half;
    return vertex;
  };
  ModelFrame frame;
  for (const auto& face : faces) {
    // Listed counter-clockwise seen from outside.
    int order[6] = {face[0], face[1], face[2], face[0], face[2], face[3]};
    if (clockwise) {
      std::swap(order[1], order[2]);
      std::swap(order[4], order[5]);
    }
    for (int index : order) frame.push_back(corner(index));
  }
  return frame;
}

MeshObjectX& castingPart(const ModelFrame& triangles, const float (&light)[3], float grid = 1.0f) {
  putModel(kSlot, {triangles}, grid);
  MeshObjectX& part = modelSlot(kSlot).parts[0];
  buildEdgeTable(part);
  const std::vector<MeshVertex>& list = part.frames[0].triangles;
  computeFacing(list.data(), list.size() / 3, light, part.facing);
  markSilhouettes(part.edges, part.facing, list.data());
  return part;
}

using Point = std::array<float, 3>;

// A corner at infinity as the far plane would cut it: far out along its direction.
Point finite(const VolumeVertex& v, const float (&light)[3]) {
  if (v.w != 0.0f) return {v.x, v.y, v.z};
  constexpr float kFar = 1000.0f;
  return {light[0] + v.x * kFar, light[1] + v.y * kFar, light[2] + v.z * kFar};
}

TEST(StencilShadows, ClosedCastersVolumeIsClosedAndClockwiseOutside) {
  const float lights[][3] = {{0, 10, 0}, {7, 3, -5}, {-20, -1, 2}, {0.5f, 0.5f, 30}};
  // The balls have flat triangles at their poles, and the coarse one many more where rounding
  // to the grid put corners onto one another.
  const struct {
    const char* name;
    ModelFrame triangles;
    float grid;
  } casters[] = {
      {"clockwise cube", cube(1, true), 1.0f},
      {"counter-clockwise cube", cube(1, false), 1.0f},
      {"ball", ball(0, 0, 0, 5, 8), 0.125f},
      {"coarse ball", ball(0, 0, 0, 5, 12), 1.0f},
  };
  for (const auto& caster : casters) {
    for (const auto& light : lights) {
      SCOPED_TRACE(std::string(caster.name) + ", light " + std::to_string(light[0]) + " " +
                   std::to_string(light[1]) + " " + std::to_string(light[2]));
      MeshObjectX& part = castingPart(caster.triangles, light, caster.grid);
      const std::vector<MeshVertex>& list = part.frames[0].triangles;
      std::vector<VolumeVertex> volume;
      buildShadowVolume(list.data(), list.size() / 3, part.edges, part.facing, light, volume);
      ASSERT_EQ(volume.size() % 3, 0u);
      std::vector<Point> surface;
      for (const VolumeVertex& v : volume) surface.push_back(finite(v, light));
      // The far cap: the triangles facing away, carried as far out.
      for (size_t t = 0; t < part.facing.size(); ++t) {
        if (part.facing[t] != 0) continue;
        for (int i = 0; i < 3; ++i) {
          const float* p = list[t * 3 + i].position;
          surface.push_back(finite({p[0] - light[0], p[1] - light[1], p[2] - light[2], 0}, light));
        }
      }
      std::map<std::pair<Point, Point>, int> edges;
      double signedVolume = 0;
      for (size_t t = 0; t < surface.size(); t += 3) {
        for (int i = 0; i < 3; ++i) ++edges[{surface[t + i], surface[t + (i + 1) % 3]}];
        const Point& a = surface[t];
        const Point& b = surface[t + 1];
        const Point& c = surface[t + 2];
        signedVolume += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                        a[2] * (b[0] * c[1] - b[1] * c[0]);
      }
      for (const auto& [edge, count] : edges) {
        auto reverse = edges.find({edge.second, edge.first});
        ASSERT_TRUE(reverse != edges.end() && reverse->second == count)
            << "an edge without its way back: the volume is open or wound two ways";
      }
      EXPECT_LT(signedVolume, 0) << "the outside runs counter-clockwise";
    }
  }
}

TEST(StencilShadows, OpenCasterGetsAQuadAtEachBorderEdge) {
  // Two triangles of a square in the plane z = 0 wound counter-clockwise seen from +z: they
  // face a light below it.
  const float below[3] = {0, 0, -10};
  MeshObjectX& part = castingPart(square(0, 0, 0, 1), below);
  const std::vector<MeshVertex>& list = part.frames[0].triangles;
  std::vector<VolumeVertex> volume;
  buildShadowVolume(list.data(), 2, part.edges, part.facing, below, volume);
  EXPECT_EQ(volume.size(), 4u * 6 + 2 * 3) << "four border quads and the near cap";
  // Fewer triangles than the part has: only theirs count.
  buildShadowVolume(list.data(), 1, part.edges, part.facing, below, volume);
  EXPECT_EQ(volume.size(), 2u * 6 + 3);

  const float above[3] = {0, 0, 10};
  MeshObjectX& away = castingPart(square(0, 0, 0, 1), above);
  const std::vector<MeshVertex>& again = away.frames[0].triangles;
  buildShadowVolume(again.data(), 2, away.edges, away.facing, above, volume);
  EXPECT_TRUE(volume.empty()) << "a one-sided caster seen from its back casts nothing";
}

}  // namespace
}  // namespace kestrum

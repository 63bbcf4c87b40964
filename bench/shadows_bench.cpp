// Stencil shadows: what the shadow pass adds to a frame, and the cost of a part's edge table.
// Needs a display: run it through scripts/run-in-xvfb.
//
// The frame: a lit floor and 50 lit balls of 1,024 triangles each over it, seen from above at
// 40 degrees, drawn with and without the shadow pass that follows (the 50 balls again as
// casters, then the darkening), in one run, for a point light near above the balls and for a
// light far away; the goal is the frame with the pass at most 3 x the frame without. Every
// frame ends with glFinish, so the times are the rasterizer's too (real time, and the CPU time
// of all threads). Seen from above, every volume runs from its ball down the screen to its
// edge, nearly all of it behind the floor: rasterizing those fragments is most of the pass's
// cost. The edge table: built from nothing for a closed ball of 20,164 triangles; the goal is
// under 50 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/engine_state.h"
#include "gfx3d/gfx3d_commands.h"
#include "gfx3d/gfx3d_lifecycle.h"
#include "gfx3d/varizevu3d.h"
#include "models/edge_table.h"
#include "models/mesh_decoding.h"
#include "models/model_slots.h"
#include "models/normal_table.h"
#include "platform/gl.h"
#include "platform/window.h"
#include "renderer/opengl_varizevu.h"
#include "support/scene_3d.h"

namespace kestrum {
namespace {

constexpr int kFloorSlot = 1;
constexpr int kBallSlot = 2;
constexpr int kLargeBallSlot = 3;
constexpr double kLightY = 120;

void startEngine() { bench::startEngine3D("shadows_bench"); }

// --- Models, packed straight into slots -----------------------------------------------------

using bench::Corner;
using bench::Triangles;

void putTriangles(int slot, const Triangles& list) { bench::putFrames(slot, {list}, 0xE0E0E0); }

// A closed ball, wound clockwise seen from outside.
Triangles ballTriangles(float radius, int bands) {
  return bench::ballTriangles(radius, bands, bench::Winding::kClockwise);
}

// A square floor in the plane y = 0 facing up, both windings.
Triangles floorTriangles(float half) {
  auto corner = [](float x, float z) { return Corner{{x, 0, z}, {0, 1, 0}}; };
  Corner a = corner(-half, -half), b = corner(half, -half);
  Corner c = corner(half, half), d = corner(-half, half);
  return {a, b, c, a, c, d, a, c, b, a, d, c};
}

void putModels() {
  static bool done = false;
  if (done) return;
  done = true;
  putTriangles(kFloorSlot, floorTriangles(150));
  putTriangles(kBallSlot, ballTriangles(4, 16));
  putTriangles(kLargeBallSlot, ballTriangles(50, 71));
}

// 50 balls in 5 rows of 10 above the floor.
const std::vector<std::array<float, 3>>& ballPositions() {
  static std::vector<std::array<float, 3>> positions = [] {
    std::vector<std::array<float, 3>> p;
    for (int row = 0; row < 5; ++row) {
      for (int column = 0; column < 10; ++column) {
        p.push_back({-63.0f + 14.0f * static_cast<float>(column), 10.0f,
                     -28.0f + 14.0f * static_cast<float>(row)});
      }
    }
    return p;
  }();
  return positions;
}

void drawBalls() {
  for (const auto& p : ballPositions()) {
    setPosition(p[0], p[1], p[2]);
    drawModelFrame(kBallSlot, 0);
  }
  setPosition(0, 0, 0);
}

// --- The frame -------------------------------------------------------------------------------

// Where the shadow light is: 110 above the balls' plane, over the middle of the floor (each
// volume flares out, and sweeps the floor to the screen's edge), or far away like the sun
// (volumes as wide as their balls).
constexpr double kLights[2][3] = {{0, kLightY, 0}, {3000, 9000, 2000}};

void BM_ShadowFrame(benchmark::State& state) {
  const bool shadows = state.range(0) != 0;
  const double* light = kLights[state.range(1)];
  startEngine();
  putModels();
  for (auto _ : state) {
    begin3D(1, 1000, 60);
    setCamera(0, 110, 130, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setLight(0, 0xE0E0E0, light[0], light[1], light[2], 0, 0, 0, 400);
    drawModelFrame(kFloorSlot, 0);
    drawBalls();
    if (shadows) {
      setLight(-3, 0, light[0], light[1], light[2], 0, 0, 0, 1);
      drawBalls();
      setLight(-3, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    glFinish();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ShadowFrame)
    ->ArgNames({"shadows", "far_light"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// --- The edge table --------------------------------------------------------------------------

void BM_EdgeTable(benchmark::State& state) {
  putModels();
  MeshObjectX& part = modelSlot(kLargeBallSlot).parts[0];
  for (auto _ : state) {
    part.edges.clear();
    buildEdgeTable(part);
    benchmark::DoNotOptimize(part.edges.data());
  }
  state.counters["triangles"] = static_cast<double>(part.edges.size() / 3);
}

BENCHMARK(BM_EdgeTable)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrum

// Model drawing against bare GL drawing the same triangles, in one run, and the collision
// commands against a large model. Needs a display: run it through scripts/run-in-xvfb.
//
// Scenes: (a) 1,000 instances of a 1,024-triangle ball, (b) one 10,082-triangle plane filling
// the screen. Each is drawn static (frame 0 as stored), blended half way between two frames,
// unlit, under 1 light and under 8 lights. The bare GL yardstick draws frame 0 from one static
// buffer with the same vertex layout, the same matrices and the same lights, once with a flush
// after every draw and once without; the goal is static >= 0.8 x the better of the two, blended
// >= 0.5 x. Every frame ends with glFinish, so the times are the rasterizer's too (real time,
// and the CPU time of all threads).
// Collisions: rays and spheres against a 99,856-triangle ball, per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "engine/engine_state.h"
#include "gfx3d/gfx3d_commands.h"
#include "gfx3d/gfx3d_lifecycle.h"
#include "gfx3d/matrix_math.h"
#include "gfx3d/varizevu3d.h"
#include "models/mesh_decoding.h"
#include "models/model_slots.h"
#include "models/normal_table.h"
#include "platform/gl.h"
#include "platform/window.h"
#include "renderer/opengl_varizevu.h"
#include "support/scene_3d.h"

namespace kestrum {
namespace {

constexpr int kBallSlot = 1;
constexpr int kPlaneSlot = 2;
constexpr int kBigBallSlot = 3;

Varizevu3D& startEngine() { return bench::startEngine3D("gfx3d_drawing_bench"); }

// --- Models, packed straight into slots -----------------------------------------------------

using bench::Corner;
using bench::Triangles;

Triangles ballTriangles(float radius, int bands) {
  return bench::ballTriangles(radius, bands, bench::Winding::kCounterClockwise);
}

void putFrames(int slot, const std::vector<Triangles>& frames) {
  bench::putFrames(slot, frames, 0xFFFFFF);
}

// A plane of cells x cells squares facing +z, rippled along z by depth.
Triangles planeTriangles(float half, int cells, float depth) {
  Triangles list;
  float side = 2 * half / static_cast<float>(cells);
  auto corner = [&](int column, int row) {
    Corner c;
    c.p[0] = -half + side * static_cast<float>(column);
    c.p[1] = -half + side * static_cast<float>(row);
    c.p[2] = depth * std::sin(static_cast<float>(column + row) * 0.3f);
    c.n[0] = 0;
    c.n[1] = 0;
    c.n[2] = 1;
    return c;
  };
  for (int row = 0; row < cells; ++row) {
    for (int column = 0; column < cells; ++column) {
      Corner a = corner(column, row), b = corner(column + 1, row);
      Corner c = corner(column + 1, row + 1), d = corner(column, row + 1);
      for (const Corner& k : {a, b, c, a, c, d}) list.push_back(k);
    }
  }
  return list;
}

void putModels() {
  static bool done = false;
  if (done) return;
  done = true;
  putFrames(kBallSlot, {ballTriangles(1.0f, 16), ballTriangles(1.2f, 16)});
  putFrames(kPlaneSlot, {planeTriangles(80, 71, 0), planeTriangles(80, 71, 3)});
  putFrames(kBigBallSlot, {ballTriangles(50.0f, 158)});
}

// --- Scenes ---------------------------------------------------------------------------------

struct Scene {
  int slot;
  std::vector<std::array<float, 3>> positions;
  double cameraDistance;
};

const Scene& ballsScene() {
  static Scene scene = [] {
    Scene s{kBallSlot, {}, 80};
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 40; ++column) {
        s.positions.push_back({-58.5f + 3.0f * static_cast<float>(column),
                               -36.0f + 3.0f * static_cast<float>(row), 0.0f});
      }
    }
    return s;
  }();
  return scene;
}

const Scene& planeScene() {
  static Scene scene{kPlaneSlot, {{0, 0, 0}}, 100};
  return scene;
}

// The frame's 3D state and lights, the same for both drawers.
void startFrame(const Scene& scene, int lights) {
  begin3D(1, 1000, 60);
  setCamera(0, 0, scene.cameraDistance, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (lights == 1) setHeadlight(0, 0xC0C0C0);
  if (lights == 8) {
    for (int i = 0; i < 8; ++i) {
      double angle = i * 0.785398;
      setLight(i, 0x303030, 60 * std::cos(angle), 60 * std::sin(angle), 40, 0, 0, 0, 100);
    }
  }
}

size_t trianglesOf(const Scene& scene) {
  return modelSlot(scene.slot).parts[0].frames[0].triangles.size() / 3 * scene.positions.size();
}

void drawWithKestrum(benchmark::State& state, const Scene& scene, bool blended, int lights) {
  startEngine();
  putModels();
  for (auto _ : state) {
    startFrame(scene, lights);
    for (const auto& p : scene.positions) {
      setPosition(p[0], p[1], p[2]);
      drawModel(scene.slot, 0, 1, blended ? 0.5 : 0.0, 0);
    }
    glFinish();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * trianglesOf(scene)));
}

// The yardstick: frame 0 from one static buffer, the same layout, matrices and lights.
void drawWithBareGL(benchmark::State& state, const Scene& scene, bool flushEach, int lights) {
  Varizevu3D& engine3D = startEngine();
  putModels();
  const GLExtensionFunctions& gl = engine3D.renderer->gl;
  const std::vector<MeshVertex>& list = modelSlot(scene.slot).parts[0].frames[0].triangles;
  GLuint buffer = 0;
  gl.genBuffers(1, &buffer);
  gl.bindBuffer(GL_ARRAY_BUFFER_ARB, buffer);
  gl.bufferData(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(list.size() * sizeof(MeshVertex)),
                list.data(), GL_STATIC_DRAW_ARB);
  gl.bindBuffer(GL_ARRAY_BUFFER_ARB, 0);
  std::vector<Matrix4> placements;
  for (const auto& p : scene.positions)
    placements.push_back(toFloatMatrix(translationMatrix(p[0], p[1], p[2])));
  const GLsizei stride = sizeof(MeshVertex);
  for (auto _ : state) {
    startFrame(scene, lights);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_COLOR_MATERIAL);
    gl.bindBuffer(GL_ARRAY_BUFFER_ARB, buffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, nullptr);
    if (lights > 0) {
      glEnableClientState(GL_NORMAL_ARRAY);
      glNormalPointer(GL_FLOAT, stride,
                      reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    }
    for (const Matrix4& placement : placements) {
      glPushMatrix();
      glMultMatrixf(placement.data());
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(list.size()));
      glPopMatrix();
      if (flushEach) glFlush();
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    gl.bindBuffer(GL_ARRAY_BUFFER_ARB, 0);
    glFinish();
  }
  gl.deleteBuffers(1, &buffer);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * trianglesOf(scene)));
}

void BM_Balls_Kestrum(benchmark::State& state) {
  drawWithKestrum(state, ballsScene(), state.range(0) != 0, static_cast<int>(state.range(1)));
}
void BM_Balls_BareGL(benchmark::State& state) {
  drawWithBareGL(state, ballsScene(), state.range(0) != 0, static_cast<int>(state.range(1)));
}
void BM_Plane_Kestrum(benchmark::State& state) {
  drawWithKestrum(state, planeScene(), state.range(0) != 0, static_cast<int>(state.range(1)));
}
void BM_Plane_BareGL(benchmark::State& state) {
  drawWithBareGL(state, planeScene(), state.range(0) != 0, static_cast<int>(state.range(1)));
}

// Arguments: (blended, lights) for Kestrum, (flush after each draw, lights) for bare GL.
void drawingArguments(benchmark::internal::Benchmark* b) {
  for (int lights : {0, 1, 8}) {
    for (int first : {0, 1}) b->Args({first, lights});
  }
  // Real time, and the CPU time of every thread (the rasterizer's included), which a machine
  // shared with other work disturbs less.
  b->ArgNames({"second", "lights"})
      ->UseRealTime()
      ->MeasureProcessCPUTime()
      ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Balls_Kestrum)->Apply(drawingArguments);
BENCHMARK(BM_Balls_BareGL)->Apply(drawingArguments);
BENCHMARK(BM_Plane_Kestrum)->Apply(drawingArguments);
BENCHMARK(BM_Plane_BareGL)->Apply(drawingArguments);

// --- Collisions -----------------------------------------------------------------------------

void BM_CollideRay(benchmark::State& state) {
  startEngine();
  putModels();
  begin3D(1, 1000, 60);
  setPosition(0, 0, 0);
  std::mt19937 random(5);
  std::uniform_real_distribution<double> spread(-60, 60);
  double hits = 0;
  for (auto _ : state) {
    double s = collideRay(kBigBallSlot, 0, spread(random), spread(random), 200, spread(random),
                          spread(random), -200);
    hits += s != 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["hit share"] = hits / static_cast<double>(state.iterations());
}

void BM_CollideSphere(benchmark::State& state) {
  startEngine();
  putModels();
  begin3D(1, 1000, 60);
  setPosition(0, 0, 0);
  std::mt19937 random(6);
  std::uniform_real_distribution<double> spread(-60, 60);
  double hits = 0;
  for (auto _ : state) {
    hits += collideSphere(kBigBallSlot, 0, 2, spread(random), spread(random), spread(random));
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["hit share"] = hits / static_cast<double>(state.iterations());
}

BENCHMARK(BM_CollideRay);
BENCHMARK(BM_CollideSphere);

}  // namespace
}  // namespace kestrum

// The 3D engine's per-model and per-frame costs: composing the transform stack on the CPU and
// projecting a point (alone, and through GL's matrices as worldToScreen reads them), and the
// projection and camera of a frame (begin3D + setCamera) beside a bare glFrustum + gluLookAt
// in the same run. Needs a display: run it through scripts/run-in-xvfb.
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "gfx3d/camera.h"
#include "gfx3d/gfx3d_commands.h"
#include "gfx3d/transform_stack.h"
#include "gfx3d/varizevu3d.h"
#include "renderer/opengl_varizevu.h"
#include "support/scene_3d.h"

namespace kestrum {
namespace {

Varizevu3D& startEngine() { return bench::startEngine3D("gfx3d_bench"); }

// A model placed as games place them: a position and a turn on level 0, a scale and two
// rotations on level 1.
void placeModel(double angle) {
  setPosition(12, 0, -40);
  addRotation(angle, 0, 1, 0);
  pushTransform();
  setScale(2, 2, 2);
  addRotation(angle * 0.5, 1, 0, 0);
  addRotation(15, 0, 0, 1);
}

void BM_ComposeTransformStack(benchmark::State& state) {
  Varizevu3D& engine3D = startEngine();
  begin3D(1, 1000, 60);
  placeModel(30);
  for (auto _ : state) benchmark::DoNotOptimize(engine3D.transformMatrix());
  popTransform();
  state.SetItemsProcessed(state.iterations());
}

void BM_ProjectToWindow(benchmark::State& state) {
  float eye[3] = {40, 30, 120};
  float target[3] = {0, 5, 0};
  float up[3] = {0, 1, 0};
  Matrix4d modelView = toDoubleMatrix(lookAtMatrix(eye, target, up).data());
  Matrix4d projection = identityMatrix();
  projection[11] = -1;
  projection[15] = 0;
  GLViewport viewport = {0, 0, 1024, 768};
  WindowPoint point{};
  double x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        projectToWindow(modelView, projection, viewport, 768, x, 2.0, -3.0, point));
    x += 0.001;
  }
  state.SetItemsProcessed(state.iterations());
}

// What a game does per model it labels: the stack applied to GL, then worldToScreen.
void BM_ApplyStackAndWorldToScreen(benchmark::State& state) {
  Varizevu3D& engine3D = startEngine();
  begin3D(1, 1000, 60);
  setCamera(40, 30, 120, 0, 5, 0);
  double sx = 0;
  double sy = 0;
  double depth = 0;
  double angle = 0;
  for (auto _ : state) {
    placeModel(angle);
    glPushMatrix();
    engine3D.applyTransformStack();
    worldToScreen(0, 1, 0, sx, sy, depth);
    glPopMatrix();
    popTransform();
    angle += 0.1;
  }
  benchmark::DoNotOptimize(sx + sy + depth);
  state.SetItemsProcessed(state.iterations());
}

void BM_Begin3DAndSetCamera(benchmark::State& state) {
  startEngine();
  double x = 0;
  for (auto _ : state) {
    begin3D(1, 1000, 60);
    setCamera(40 + x, 30, 120, 0, 5, 0);
    x += 0.001;
  }
  glFinish();
  leave3D();
}

void BM_BareFrustumAndGluLookAt(benchmark::State& state) {
  startEngine();
  double x = 0;
  for (auto _ : state) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.7698, 0.7698, -0.57735, 0.57735, 1, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(40 + x, 30, 120, 0, 5, 0, 0, 1, 0);
    x += 0.001;
  }
  glFinish();
}

BENCHMARK(BM_ComposeTransformStack);
BENCHMARK(BM_ProjectToWindow);
BENCHMARK(BM_ApplyStackAndWorldToScreen);
BENCHMARK(BM_Begin3DAndSetCamera);
BENCHMARK(BM_BareFrustumAndGluLookAt);

}  // namespace
}  // namespace kestrum

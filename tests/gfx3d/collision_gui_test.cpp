// The collision commands on the running engine: the model placed by the transform stack (moved
// and turned) is hit where it is drawn, frames it lacks meet nothing, and a debug run draws the
// probes red on a hit and green on a miss, leaving the colour white.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine_state.h"
#include "gfx3d/gfx3d_commands.h"
#include "gfx3d/gfx3d_gui_support.h"
#include "gfx3d/scene_models_support.h"
#include "support/game_child.h"

namespace kestrum {
namespace {

using namespace kestrum::testing;

constexpr int kModel = 11;
constexpr int kHitColour = 0x0000FF;
constexpr int kMissColour = 0x00FF00;

void startScene() {
  startEngine3D();
  begin3D(1, 1000, 60);
  setCamera(0, 30, 100, 0, 0, -20);
  freshFrame();
  // A wall of side 20 in its own plane z = 0, turned to stand in the plane x = 0 and moved to
  // z = -20: it spans z -30 .. -10 and y -10 .. 10.
  putModel(kModel, {square(0, 0, 0, 10)});
  setPosition(0, 0, -20);
  addRotation(90, 0, 1, 0);
}

void answersThroughTheStack() {
  startScene();
  const struct {
    const char* name;
    double answer;
    double expected;
  } cases[] = {
      {"a ray across the wall", collideRay(kModel, 0, -50, 0, -20, 50, 0, -20), 0.5},
      {"a short ray toward it", collideRay(kModel, 0, -50, 0, -20, -40, 0, -20), 5},
      {"a ray away from it", collideRay(kModel, 0, -50, 0, -20, -60, 0, -20), -5},
      {"a ray where the unplaced wall would be", collideRay(kModel, 0, -50, 0, 0, 50, 0, 0), 0},
      {"a frame the model lacks", collideRay(kModel, 1, -50, 0, -20, 50, 0, -20), 0},
      {"a sphere touching the wall", collideSphere(kModel, 0, 2, 1, 0, -20), 1},
      {"a sphere beside it", collideSphere(kModel, 0, 2, 3, 0, -20), 0},
      {"a sphere past its edge", collideSphere(kModel, 0, 2, 0, 0, -33), 0},
      {"a box across it", collideBox(kModel, 0, 0.5, 0, -20, 2, 2), 1},
      {"a box beside it", collideBox(kModel, 0, 5, 0, -20, 2, 2), 0},
  };
  for (const auto& c : cases) {
    require(c.answer == c.expected, std::string(c.name) + ": " + std::to_string(c.answer));
  }
}

TEST(CollisionGui, TheModelIsHitWhereTheStackPlacesIt) {
  EXPECT_EXIT(runGame("3D", answersThroughTheStack), ::testing::ExitedWithCode(0), "");
}

void probesInADebugRun() {
  startScene();
  collideSphere(kModel, 0, 5, 0, 0, -20);
  require(litBox(0, 0, 1024, 768).empty(), "nothing drawn outside a debug run");

  engine.debugMode = 1;
  const struct {
    const char* name;
    void (*probe)();
    double onX, onY, onZ;  // a point on the probe's lines
    int colour;
  } probes[] = {
      {"a sphere that hits", [] { collideSphere(kModel, 0, 5, 0, 0, -20); }, 0, 5, -20, kHitColour},
      {"a sphere that misses", [] { collideSphere(kModel, 0, 2, 20, 0, -20); }, 20, 2, -20,
       kMissColour},
      {"a box that hits", [] { collideBox(kModel, 0, 0.5, 0, -20, 4, 4); }, 0.5, 2, -18,
       kHitColour},
      {"a box that misses", [] { collideBox(kModel, 0, 20, 0, -20, 4, 4); }, 20, 2, -18,
       kMissColour},
      {"a ray that hits", [] { collideRay(kModel, 0, -50, 0, -20, 50, 0, -20); }, -25, 0, -20,
       kHitColour},
      {"a ray that misses", [] { collideRay(kModel, 0, -50, 20, -20, 50, 20, -20); }, -25, 20, -20,
       kMissColour},
  };
  for (const auto& p : probes) {
    freshFrame();
    p.probe();
    Projected on = project(p.onX, p.onY, p.onZ);
    require(colourNear(on.column(), on.row(), 2, p.colour), p.name);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    require(colour[0] == 1 && colour[1] == 1 && colour[2] == 1, std::string(p.name) + ": white");
  }
}

TEST(CollisionGui, ADebugRunDrawsTheProbes) {
  EXPECT_EXIT(runGame("3D", probesInADebugRun), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrum

// The 3D demo end to end: it runs headless on this test's display for a fixed number of frames
// and saves its last frame, once with the model's shadow and once plain. The two pictures are
// the same scene, except that the shadow halves the brightness of a patch of the floor (and the
// model's own side turned from the light).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gfx2d/image_files.h"
#include "support/game_child.h"

namespace {

using kestrum::testing::runCommand;
using kestrum::testing::scratchPath;

#ifdef DEMO3D
kestrum::ImageRecord runDemo(const std::string& name, const std::string& mode) {
  std::string picture = scratchPath(name);
  std::string command =
      std::string("'") + DEMO3D + "' 53 '" + picture + "' " + mode + " >/dev/null 2>&1";
  EXPECT_EQ(runCommand(command), 0) << command;
  kestrum::ImageRecord image;
  EXPECT_TRUE(kestrum::readPng(image, picture.c_str(), kestrum::kNoKeyColour))
      << "no picture at " << picture;
  return image;
}
#endif

TEST(Demo3DGui, RunsHeadlessAndSavesItsSceneWithTheShadow) {
#ifndef DEMO3D
  GTEST_SKIP() << "built without tools/demo3d";
#else
  kestrum::ImageRecord shadowed = runDemo("demo3d.png", "");
  kestrum::ImageRecord plain = runDemo("demo3d_plain.png", "plain");
  ASSERT_EQ(shadowed.width, 1024);
  ASSERT_EQ(shadowed.height, 768);
  ASSERT_EQ(plain.width, 1024);
  ASSERT_EQ(plain.height, 768);

  int darkened = 0;
  int otherwiseChanged = 0;
  for (size_t at = 0; at + 3 < plain.pixels.size(); at += 4) {
    bool same = true;
    bool halved = true;
    for (size_t channel = 0; channel < 3; ++channel) {
      int was = plain.pixels[at + channel];
      int now = shadowed.pixels[at + channel];
      same = same && was == now;
      halved = halved && std::abs(was * 128 - now * 255) <= 255;
    }
    if (same) continue;
    ++(halved ? darkened : otherwiseChanged);
  }
  EXPECT_EQ(otherwiseChanged, 0) << "pixels the shadow changes other than by halving them";
  EXPECT_GT(darkened, 10000) << "the shadow's pixels";
  EXPECT_LT(darkened, 1024 * 768 / 4) << "the shadow's pixels";
#endif
}

}  // namespace

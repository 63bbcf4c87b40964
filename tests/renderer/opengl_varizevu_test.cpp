// The renderer's arithmetic and tables without a GL context: the viewport box, the software-
// rasterizer names, the extension-list match, the frame interval, and the freshly built object.
#include "renderer/opengl_varizevu.h"
#include "frame/frame_commands.h"
#include "renderer/renderer_commands.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <unistd.h>

namespace kestrum {
namespace {

// viewportBoxFor takes the screen size first; glBottom is screen height - y - height, so a
// negative width at y 7 gives 768 - 7 - 768 = -7.
TEST(OpenGLVarizevu, ViewportBoxCountsGLRowsFromTheBottom) {
  struct Case {
    const char* name;
    int x, y, width, height;
    ViewportBox expected;
  };
  const Case cases[] = {
      {"whole screen", 0, 0, 0, 0, {0, 0, 1024, 768, 0}},
      {"zero size keeps the offset", 10, 0, 0, 0, {10, 0, 1024, 768, 0}},
      {"box 100 x 50 at (10, 20)", 10, 20, 100, 50, {10, 20, 100, 50, 698}},
      {"negative width selects the screen", 5, 7, -1, 50, {5, 7, 1024, 768, -7}},
      {"zero height selects the screen", 0, 0, 300, 0, {0, 0, 1024, 768, 0}},
      {"hostile sizes do not overflow",
       0,
       2147483647,
       1,
       2147483647,
       {0, 2147483647, 1, 2147483647, -2147483648}},
  };
  for (const Case& c : cases) {
    ViewportBox box = viewportBoxFor(1024, 768, c.x, c.y, c.width, c.height);
    EXPECT_EQ(box.x, c.expected.x) << c.name;
    EXPECT_EQ(box.y, c.expected.y) << c.name;
    EXPECT_EQ(box.width, c.expected.width) << c.name;
    EXPECT_EQ(box.height, c.expected.height) << c.name;
    EXPECT_EQ(box.glBottom, c.expected.glBottom) << c.name;
  }
}

// A null renderer string counts as hardware, as do real GPU names that merely contain "LLVM" or
// "Mesa".
TEST(OpenGLVarizevu, SoftwareRasterizerNames) {
  struct Case {
    const char* renderer;
    bool software;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa DRI swrast", true},
      {"Software Rasterizer", true},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isSoftwareRenderer(c.renderer), c.software) << (c.renderer ? c.renderer : "null");
  }
}

// Names match only as whole space-separated words: a listed name that extends the sought one, or
// one with a prefix before it, does not count, and a null list or an empty name gives false.
TEST(OpenGLVarizevu, ExtensionsMatchWholeNames) {
  const char* list = "GL_ARB_multitexture_extra GL_EXT_bgra GL_ARB_fragment_program";
  EXPECT_FALSE(extensionListed(list, "GL_ARB_multitexture"));
  EXPECT_TRUE(extensionListed(list, "GL_ARB_fragment_program"));
  EXPECT_TRUE(extensionListed("GL_ARB_multitexture", "GL_ARB_multitexture"));
  EXPECT_FALSE(extensionListed("XGL_ARB_multitexture", "GL_ARB_multitexture"));
  EXPECT_FALSE(extensionListed(nullptr, "GL_ARB_multitexture"));
  EXPECT_FALSE(extensionListed(list, ""));
}

// A fresh renderer marks every sampled slot unloaded: texture sizes -1, image sizes 0, texture
// name 0 and no alpha mask.
TEST(OpenGLVarizevu, FreshObjectHasEmptySlotsAndARunningClock) {
  auto renderer = std::make_unique<OpenGLVarizevu>();
  for (int slot : {0, 1, kFirstFontSlot, kSpriteSlotCount - 1}) {
    EXPECT_EQ(renderer->textureWidths[slot], -1);
    EXPECT_EQ(renderer->textureHeights[slot], -1);
    EXPECT_EQ(renderer->imageWidths[slot], 0);
    EXPECT_EQ(renderer->imageHeights[slot], 0);
    EXPECT_EQ(renderer->textureNames[slot][0], 0u);
    EXPECT_EQ(renderer->alphaMasks[slot], nullptr);
  }
  EXPECT_EQ(renderer->drawingAlpha, 0.0f);
  EXPECT_EQ(renderer->contextReady, 0);
  EXPECT_EQ(renderer->fullScreen, 0);
  EXPECT_EQ(renderer->counterAvailable, 1);
  double now = renderer->currentTimeMs();
  // The first frame is due at construction time: nextFrameTime lies no later than now and less
  // than a second before it.
  EXPECT_LE(renderer->nextFrameTime, now);
  EXPECT_GT(renderer->nextFrameTime, now - 1000.0);
  // A cached alpha mask is freed with its slot.
  renderer->alphaMasks[7] = new uint8_t[16];
  // resetAllSlots must clear the alpha-mask pointer of each slot it empties.
  renderer->resetAllSlots();
  EXPECT_EQ(renderer->alphaMasks[7], nullptr);
}

TEST(OpenGLVarizevu, FrameRateSetsTheInterval) {
  auto renderer = std::make_unique<OpenGLVarizevu>();
  struct Case {
    int rate;
    double interval;
  };
  // A positive rate gives 1000 / rate ms, so 60 gives 16.67 and 250 gives 4; zero and negative
  // rates fall back to 2 ms. The member and the free function must agree.
  for (Case c : {Case{60, 1000.0 / 60.0}, Case{0, 2.0}, Case{-1, 2.0}, Case{-30, 2.0},
                 Case{250, 4.0}, Case{1000, 1.0}, Case{1, 1000.0}}) {
    renderer->setFrameRate(c.rate);
    EXPECT_DOUBLE_EQ(renderer->frameInterval, c.interval) << c.rate;
    EXPECT_DOUBLE_EQ(frameIntervalForRate(c.rate), c.interval) << c.rate;
  }
}

using ErrorLogTest = testing::TemporaryFolderTest;

TEST_F(ErrorLogTest, LinesEndInCrLfAndNullReadsNull) {
  // A null message is logged as the text null, and each line ends in CR LF.
  writeErrorLog("OpenGL Hardware Support");
  writeErrorLog(nullptr);
  EXPECT_EQ(errorLog(), "OpenGL Hardware Support\r\nnull\r\n");
}

// With no renderer, the queries report zero, setScreen fails with 0, and setViewport and
// setFrameRate return without effect, even for a rate as large as 1e300.
TEST(OpenGLVarizevu, CommandsWithoutARendererDoNothing) {
  double width = -1;
  double height = -1;
  getScreenSize(width, height);
  EXPECT_EQ(width, 0.0);
  EXPECT_EQ(height, 0.0);
  EXPECT_EQ(isFullScreen(), 0.0);
  EXPECT_EQ(setScreen(800, 600, 1), 0.0);
  setViewport(1, 2, 3, 4);
  setFrameRate(1e300);
}

}  // namespace
}  // namespace kestrum

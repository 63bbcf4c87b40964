// The start-up's loading screen: font 0 is ready (built in when "smalfont.bmp" is missing) and
// the presented frame shows "Loading..." centred, read back from the X server.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "engine/engine_state.h"
#include "platform/window.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/renderer_commands.h"
#include "support/game_child.h"
#include "support/pictures.h"

// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kestrum {
namespace {

using namespace kestrum::testing;

// Lit pixels of what the window shows, in rows top .. bottom and columns left .. right, read
// from the X server: the picture that the last presentation put on the screen.
int litOnScreen(int left, int top, int right, int bottom, std::string* picture) {
  Display* display = XOpenDisplay(nullptr);
  require(display != nullptr, "X connection");
  auto window = static_cast<::Window>(platform::nativeWindowId(engine.windowHandle));
  XImage* image =
      XGetImage(display, window, left, top, right - left + 1, bottom - top + 1, AllPlanes, ZPixmap);
  require(image != nullptr, "XGetImage");
  int lit = 0;
  for (int y = 0; y <= bottom - top; ++y) {
    for (int x = 0; x <= right - left; ++x) {
      bool on = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
      lit += on ? 1 : 0;
      if (picture != nullptr) *picture += on ? '#' : '.';
    }
    if (picture != nullptr) *picture += '\n';
  }
  XDestroyImage(image);
  XCloseDisplay(display);
  return lit;
}

void loadingScreen() {
  OpenGLVarizevu& renderer = *engine.renderer;
  require(engine.currentFont == 0, "font 0 selected");
  require(
      renderer.imageWidths[kFirstFontSlot] == 128 && renderer.imageHeights[kFirstFontSlot] == 64,
      "the built-in font is font 0 without smalfont.bmp");
  // "Loading..." is 80 x 8 at ((1024 - 80) / 2, (768 - 8) / 2) = (472, 380).
  std::string text;
  int inside = litOnScreen(472, 380, 551, 387, &text);
  int around = litOnScreen(440, 360, 583, 407, nullptr);
  require(inside > 30, "\"Loading...\" drawn:\n" + text);
  require(around == inside, "nothing else on the loading screen");
  if (std::getenv("KESTRUM_SHOT_FOLDER") != nullptr) std::fprintf(stderr, "%s", text.c_str());
}

TEST(LoadingScreenGui, CentredInTheBuiltInFont) {
  EXPECT_EXIT(runGame("2D", loadingScreen), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrum

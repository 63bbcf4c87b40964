// Helpers for the 2D drawing tests on a real GL context: each test runs the runtime in a
// death-test child with its checks as the game's main routine, writes its image fixtures into
// the temporary folder, and reads pixels back from the back buffer before any swap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrum::gfx2d_test {

// Inside the child: a failed check says what failed on standard error and ends with status
// 97, so that the parent's exit-code expectation fails and shows it.
void require(bool ok, const std::string& what);

// Starts the runtime (1024 x 768, windowed) and runs body as its main routine; exits 0 when
// body returns.
[[noreturn]] void runGame(void (*body)());

// A path in this test's own temporary folder.
std::string scratchPath(const std::string& name);

// The colour number at a pixel of the back buffer (getPixel).
int32_t pixelAt(int x, int y);
std::string hex(int32_t colour);

// A picture of width x height, red, green, blue, alpha per pixel, rows from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  void set(int x, int y, uint32_t colour, uint8_t alpha = 255);
};
Picture filledPicture(int width, int height, uint32_t colour, uint8_t alpha = 255);

// Fixtures: a 24-bit BMP (alpha dropped), an RGB PNG (alpha dropped) and an RGBA PNG.
void writeBmp(const std::string& path, const Picture& picture);
void writePng(const std::string& path, const Picture& picture, bool withAlpha);

// The back buffer as a PNG named name, for a person to look at: in KESTRUM_SHOT_FOLDER when
// that is set, else in the temporary folder.
void saveBackBuffer(const std::string& name);

}  // namespace kestrum::gfx2d_test

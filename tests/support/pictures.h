// Pictures in tests: fixtures written as BMP and PNG files, the back buffer read back, and one
// comparison of two pictures, exact or within a tolerance per channel (for frames a driver may
// round differently).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrum::testing {

// A picture of width x height, red, green, blue, alpha per pixel, rows from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  void set(int x, int y, uint32_t colour, uint8_t alpha = 255);
  // The colour number (red + green * 256 + blue * 65536) at (x, y).
  int32_t colourAt(int x, int y) const;
};
Picture filledPicture(int width, int height, uint32_t colour, uint8_t alpha = 255);

// Fixtures: a 24-bit BMP (alpha dropped), an RGB PNG (alpha dropped) and an RGBA PNG.
void writeBmp(const std::string& path, const Picture& picture);
void writePng(const std::string& path, const Picture& picture, bool withAlpha);

// The rectangle (x, y, width, height) of the back buffer, y from the top, alpha 255.
Picture readBackBuffer(int x, int y, int width, int height);

// The back buffer as a PNG named name, for a person to look at: in KESTRUM_SHOT_FOLDER when
// that is set, else in the temporary folder.
void saveBackBuffer(const std::string& name);

// How two pictures differ: the pixels with a channel further apart than the tolerance, the
// largest channel difference, and the first such pixel (row by row from the top).
struct PictureDifference {
  bool sizesDiffer = false;
  int64_t differingPixels = 0;
  int largestDelta = 0;
  int firstX = -1;
  int firstY = -1;
  bool same() const { return !sizesDiffer && differingPixels == 0; }
  std::string describe() const;
};
PictureDifference comparePictures(const Picture& actual, const Picture& expected,
                                  int tolerance = 0);

}  // namespace kestrum::testing

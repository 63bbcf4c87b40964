// Where a movie's picture lands in the window: scaled by one factor so that it fits the
// client area with its aspect kept, and centred; the rest stays black.
// The arithmetic is the old player's, in doubles: s = min(client height / source height,
// client width / source width); the picture is s x source width by s x source height, each
// truncated to whole pixels, shifted by half the space left over on each axis (integer
// division). A 640 x 360 movie in a 1024 x 768 window is 1024 x 576 at row 96.
// Surprising: a quotient that falls just short of a whole number loses a pixel (a picture
// 49 pixels wide in a 1024-pixel window comes out 1023 wide), as it always did.
// Needs: nothing.
#pragma once

namespace kestrum {

// Rows from the top of the client area.
struct MovieRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

// The picture's rectangle; empty when either area has no size (a movie without a picture,
// which the old arithmetic divided by).
MovieRect fitMoviePicture(int clientWidth, int clientHeight, int sourceWidth, int sourceHeight);

}  // namespace kestrum

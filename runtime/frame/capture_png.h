// The PNG form of a captured frame: 8-bit RGB pixels as GL reads them back (rows from the
// bottom up) encoded top row first, in memory, with nothing in the file that changes from run
// to run (no time stamp), so that two runs that show the same picture write the same bytes.
// Compressed for speed rather than size: a capture may run every frame.
// Needs: libpng.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrum {

// width x height pixels, 3 bytes each, rows bottom first and tightly packed. False (png
// emptied) when the size is not positive or the encoder fails.
bool encodeCapturePng(const uint8_t* bottomUpRgb, int32_t width, int32_t height,
                      std::vector<uint8_t>* png);

}  // namespace kestrum

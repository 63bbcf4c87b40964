// Background tile sizes and counts, without GL.
#include "gfx2d/backgrounds.h"
#include "gfx2d/gfx2d_commands.h"

#include <gtest/gtest.h>

namespace kestrum {
namespace {

TEST(Backgrounds, TileSizesAndCounts) {
  EXPECT_EQ(fileTileSize(16384), 512);
  EXPECT_EQ(fileTileSize(256), 256);
  // The expectations fit the smallest power of two that holds the larger screen side, capped by
  // the first argument. A side of 1025 needs 2048, and a limit of 512 keeps 512.
  EXPECT_EQ(grabTileSize(16384, 1024, 768), 1024);
  EXPECT_EQ(grabTileSize(512, 1024, 768), 512);
  EXPECT_EQ(grabTileSize(16384, 1025, 100), 2048);
  const int cases[][3] = {{1024, 512, 2}, {768, 512, 2}, {100, 512, 1},   {512, 512, 1},
                          {513, 512, 2},  {0, 512, 0},   {32769, 512, 65}};
  // Tile counts round up: 513 pixels need 2 tiles of 512, 0 pixels need none, and 32769 pixels
  // need 65 tiles.
  for (const auto& c : cases) EXPECT_EQ(tilesFor(c[0], c[1]), c[2]) << c[0];
}

}  // namespace
}  // namespace kestrum

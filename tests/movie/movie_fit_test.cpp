// The movie picture's fit: one scale for both axes, truncated sizes, centred by integer halves,
// and no picture at all for a movie without one.
#include "movie/movie_fit.h"

#include <gtest/gtest.h>

namespace kestrum {
namespace {

struct FitCase {
  const char* name;
  int clientWidth;
  int clientHeight;
  int sourceWidth;
  int sourceHeight;
  MovieRect expected;
};

TEST(MovieFit, ScalesByTheSmallerRatioAndCentres) {
  const FitCase cases[] = {
      {"wide movie in a 4:3 window: bars above and below", 1024, 768, 640, 360, {0, 96, 1024, 576}},
      {"4:3 movie fills a 4:3 window", 1024, 768, 640, 480, {0, 0, 1024, 768}},
      {"tall movie: bars left and right", 1024, 768, 480, 640, {224, 0, 576, 768}},
      {"smaller window scales down", 800, 600, 1920, 1080, {0, 75, 800, 450}},
      {"odd space left over: the extra pixel goes below", 1024, 768, 1000, 749, {0, 1, 1024, 766}},
      {"a quotient just short of whole loses a pixel", 1024, 1024, 49, 49, {0, 0, 1023, 1023}},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    MovieRect rect = fitMoviePicture(c.clientWidth, c.clientHeight, c.sourceWidth, c.sourceHeight);
    EXPECT_EQ(rect.x, c.expected.x);
    EXPECT_EQ(rect.y, c.expected.y);
    EXPECT_EQ(rect.width, c.expected.width);
    EXPECT_EQ(rect.height, c.expected.height);
  }
}

TEST(MovieFit, NoPictureWhereEitherSideHasNoSize) {
  EXPECT_TRUE(fitMoviePicture(1024, 768, 0, 0).empty());  // sound only
  EXPECT_TRUE(fitMoviePicture(1024, 768, 640, 0).empty());
  EXPECT_TRUE(fitMoviePicture(0, 768, 640, 360).empty());
  EXPECT_TRUE(fitMoviePicture(1024, -1, 640, 360).empty());
}

}  // namespace
}  // namespace kestrum

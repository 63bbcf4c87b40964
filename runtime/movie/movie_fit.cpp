// The movie picture's fit and centring.
// Needs: nothing.
#include "movie/movie_fit.h"

#include <algorithm>

namespace kestrum {

MovieRect fitMoviePicture(int clientWidth, int clientHeight, int sourceWidth, int sourceHeight) {
  MovieRect rect;
  if (clientWidth <= 0 || clientHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return rect;
  double scale = std::min(static_cast<double>(clientHeight) / sourceHeight,
                          static_cast<double>(clientWidth) / sourceWidth);
  // Both products stay within the client area, so the conversions cannot overflow.
  rect.width = static_cast<int>(scale * sourceWidth);
  rect.height = static_cast<int>(scale * sourceHeight);
  rect.x = (clientWidth - rect.width) / 2;
  rect.y = (clientHeight - rect.height) / 2;
  return rect;
}

}  // namespace kestrum

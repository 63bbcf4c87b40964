// The movie commands. showMovie holds the frame loop while the movie plays: it pumps the
// window's events on every pass (a held button is only seen released, and a close only
// handled, through the pump) and sleeps on the player between pictures instead of spinning.
// Needs: EngineState, the renderer, the input system, the movie resolver and windows, the
// platform media player and window size.
#include "movie/movie_commands.h"

#include <string>

#include "core/number_conversion.h"
#include "engine/engine_state.h"
#include "files/media_resolver.h"
#include "input/input_system.h"
#include "movie/movie_window.h"
#include "platform/window.h"
#include "renderer/opengl_varizevu.h"

namespace kestrum {

namespace {

constexpr double kMovieNotShown = 3.0;
// The longest sleep between two passes while no picture or report comes: keys and clicks are
// seen within it.
constexpr double kPassWaitMs = 5.0;

void pumpEvents() {
  if (movieEventPump != nullptr) movieEventPump();
}

bool pressSeen(InputSystem* input) {
  if (input == nullptr) return false;
  // Both are asked on every pass: each read also keeps its own latch current.
  bool key = input->anyCharacterKey() != 0;
  bool button = input->anyMouseButton();
  return key || button;
}

void clientArea(int* width, int* height) {
  platform::clientSize(engine.windowHandle, width, height);
  if (*width > 0 && *height > 0) return;
  ScreenSize screen = screenSize();
  *width = screen.width;
  *height = screen.height;
}

// One picture to the screen, when the player offers one and it has a size.
void showWaitingPicture(MovieWindow& window) {
  OpenGLVarizevu* renderer = engine.renderer;
  if (renderer == nullptr || !platform::mediaFrameWaiting(window.player)) {
    platform::waitForMediaActivity(window.player, kPassWaitMs);
    return;
  }
  int width = 0;
  int height = 0;
  clientArea(&width, &height);
  if (!drawMoviePicture(*renderer, window.player, window.picture, width, height)) {
    platform::waitForMediaActivity(window.player, kPassWaitMs);
    return;
  }
  presentMoviePicture(*renderer);
  platform::reportMediaSwap(window.player);
}

// A key or button still held from before the movie must be let go before it can end it; the
// movie's first picture is shown meanwhile.
void waitForHeldInputRelease(MovieWindow& window) {
  while (pressSeen(engine.input)) {
    pumpEvents();
    platform::pollMediaPlayer(window.player);
    showWaitingPicture(window);
  }
}

void playUntilEndOrPress(MovieWindow& window, bool looping) {
  for (;;) {
    pumpEvents();
    if (pressSeen(engine.input)) return;
    platform::pollMediaPlayer(window.player);
    const platform::MediaStatus& status = platform::mediaStatus(window.player);
    if (status.failed) return;
    if (status.ended) {
      if (!looping) return;
      platform::restartMedia(window.player);
    }
    showWaitingPicture(window);
  }
}

}  // namespace

double playBackgroundMedia(const BasicString& file) {
  stopBackgroundMedia();
  std::string path;
  if (resolveMediaFile(movieMediaResolver(), file.cString(), path) == 0) return kMediaNotFound;
  MovieOpening opening = MovieOpening::kNoPlayer;
  MovieWindow* window = openMovieWindow(path, false, false, &opening);
  if (window == nullptr) {
    return opening == MovieOpening::kNoPlayer ? kNoMediaPlayer : kMediaUnplayable;
  }
  engine.movieWindow = window;
  return 0.0;
}

void stopBackgroundMedia() {
  MovieWindow* window = engine.movieWindow;
  engine.movieWindow = nullptr;
  closeMovieWindow(window);
}

double showMovie(const BasicString& file, double loop) {
  bool looping = saturateToInt32(loop) == 1;
  std::string path;
  if (resolveMediaFile(movieMediaResolver(), file.cString(), path) == 0) return kMovieNotShown;
  MovieOpening opening = MovieOpening::kNoPlayer;
  MovieWindow* window = openMovieWindow(path, true, true, &opening);
  if (window == nullptr) return kMovieNotShown;
  shownMovie = window;
  waitForHeldInputRelease(*window);
  resumeMovie(*window);
  playUntilEndOrPress(*window, looping);
  leaveMoviePictures();
  shownMovie = nullptr;
  closeMovieWindow(window);
  return 0.0;
}

void playMovie(const BasicString& file) { showMovie(file, 0.0); }

void playMovieLooped(const BasicString& file) { showMovie(file, 1.0); }

}  // namespace kestrum

// The movie system's start-up hook, its frame step and its stop.
// Needs: EngineState, the movie windows, the platform media player.
#include "movie/movie_lifecycle.h"

#include "engine/engine_state.h"
#include "movie/movie_window.h"

namespace kestrum::movie {

void create(int (*pumpEvents)()) { movieEventPump = pumpEvents; }

void atFrameEnd() {
  MovieWindow* window = engine.movieWindow;
  if (window == nullptr) return;
  platform::pollMediaPlayer(window->player);
  const platform::MediaStatus& status = platform::mediaStatus(window->player);
  // Sought, never loaded again: the resolved file may be gone by now.
  if (status.ended && !status.failed) platform::restartMedia(window->player);
}

void stop() {
  MovieWindow* shown = shownMovie;
  shownMovie = nullptr;
  closeMovieWindow(shown);
  MovieWindow* background = engine.movieWindow;
  engine.movieWindow = nullptr;
  closeMovieWindow(background);
}

}  // namespace kestrum::movie

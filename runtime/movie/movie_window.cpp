// Opening and closing movie windows, and the two pieces of module state the commands and the
// stop share: the shown movie and the event pump.
// Needs: the platform media player, the movie picture, EngineState's renderer.
#include "movie/movie_window.h"

#include "engine/engine_state.h"
#include "renderer/opengl_varizevu.h"

namespace kestrum {

MovieWindow* shownMovie = nullptr;
EventPump movieEventPump = nullptr;

MovieWindow* openMovieWindow(const std::string& path, bool showsPicture, bool startHeld,
                             MovieOpening* opening) {
  *opening = MovieOpening::kNoPlayer;
  // A picture needs the window's GL context, current on this thread.
  if (showsPicture && engine.renderer == nullptr) return nullptr;
  platform::MediaPlayerSettings settings;
  settings.picture = showsPicture ? pictureWayForContext() : platform::MediaPicture::kNone;
  settings.startPaused = startHeld;
  platform::MediaPlayer* player = nullptr;
  if (showsPicture) {
    // Setting up mpv's renderer makes GL calls of its own.
    ForeignGLScope scope(*engine.renderer);
    player = platform::createMediaPlayer(settings);
  } else {
    player = platform::createMediaPlayer(settings);
  }
  if (player == nullptr) return nullptr;
  auto* window = new MovieWindow;
  window->player = player;
  window->showsPicture = showsPicture;
  if (!platform::startMediaFile(player, path.c_str()) ||
      !platform::waitForMediaStart(player, kMovieStartWaitMs)) {
    closeMovieWindow(window);
    *opening = MovieOpening::kUnplayable;
    return nullptr;
  }
  *opening = MovieOpening::kOpened;
  return window;
}

void resumeMovie(MovieWindow& window) { platform::resumeMedia(window.player); }

void closeMovieWindow(MovieWindow* window) {
  if (window == nullptr) return;
  if (window->showsPicture && engine.renderer != nullptr) {
    // Freeing mpv's renderer makes GL calls of its own.
    ForeignGLScope scope(*engine.renderer);
    releaseMoviePicture(window->picture);
    platform::destroyMediaPlayer(window->player);
  } else {
    platform::destroyMediaPlayer(window->player);
  }
  delete window;
}

}  // namespace kestrum

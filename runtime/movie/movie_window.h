// MovieWindow: one playing movie or piece of background media, the player and, for a movie that
// is shown, its picture. Background media live in EngineState's movieWindow until they are
// stopped or replaced; a shown movie lives only inside showMovie, which registers it here so
// that a stop that ends the process meanwhile can close it first.
// Opening waits, a short bounded while, for the file to start: a file that cannot be played is
// reported by the player some 20 ms after the request, and the caller wants the answer.
// Needs: the platform media player, the movie picture, the renderer.
#pragma once

#include <string>

#include "movie/movie_picture.h"
#include "platform/media_player.h"

namespace kestrum {

struct MovieWindow {
  platform::MediaPlayer* player = nullptr;
  bool showsPicture = false;
  MoviePicture picture;
};

enum class MovieOpening {
  kOpened,
  kNoPlayer,    // no player could be made (or no window to show a picture in)
  kUnplayable,  // the file is no media the player can play, or did not start in time
};

// Results of background media that cannot play: the numbers the old media control gave games
// for the same failures (0 is playing).
inline constexpr int kMediaNotFound = 275;    // no such file, here or in the archive
inline constexpr int kNoMediaPlayer = 266;    // no player could be made
inline constexpr int kMediaUnplayable = 296;  // no media the player can play (MIDI among them)

// How long opening waits for the file to start.
inline constexpr double kMovieStartWaitMs = 3000.0;

// Opens path in a new movie window: with a picture drawn into the window, or sound only. A
// window that starts held waits for resumeMovie before it plays. Null on failure, with the
// reason in *opening.
MovieWindow* openMovieWindow(const std::string& path, bool showsPicture, bool startHeld,
                             MovieOpening* opening);
void resumeMovie(MovieWindow& window);
// Stops and frees a movie window: its picture's GL objects, then the player. Null is ignored.
void closeMovieWindow(MovieWindow* window);

// The movie showMovie is playing, or null.
extern MovieWindow* shownMovie;

// The window's event pump that showMovie runs while it holds the frame loop (it handles a
// close of the window by stopping the program). Until one is given, only input is refreshed.
using EventPump = int (*)();
extern EventPump movieEventPump;

}  // namespace kestrum

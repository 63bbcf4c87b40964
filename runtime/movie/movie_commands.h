// The game's movie commands: a movie shown over the whole window while the game waits, and
// background media (music, or a movie's sound) that play on while the game runs. Media names
// go through the movie resolver, so they may come from the packed media archive.
// Needs: EngineState, the renderer, the input system, the movie resolver.
#pragma once

#include "core/basic_string.h"

namespace kestrum {

// Starts background media, replacing any that play: no picture, restarted from the start by
// every presented frame after it ends. 0 while it plays; when it cannot play, 275 (no such
// file, here or in the archive), 296 (no media the player can play, MIDI among them) or 266
// (no player could be made).
double playBackgroundMedia(const BasicString& file);
// Stops and closes the background media; nothing happens when none play.
void stopBackgroundMedia();
// Shows a movie over the whole window, fitted with its aspect kept and centred on black, and
// waits until it ends, or until a character key or a mouse button is pressed (a key or button
// already held when it starts must be let go first). loop = 1 plays it again from the start
// at each end until a press. 3 when the file cannot be found or played, or no player can be
// made; else 0. A file with sound only plays with the window left as it is.
double showMovie(const BasicString& file, double loop);
// showMovie once, and looped.
void playMovie(const BasicString& file);
void playMovieLooped(const BasicString& file);

}  // namespace kestrum

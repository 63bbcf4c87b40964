// The movie system's places in the runtime's life. It has no object of its own to make at
// start-up (a player is made for each movie); start-up hands it the window's event pump.
// Frame presentation restarts background media that reached their end, and the program stop
// closes the shown movie and the background media while the renderer, whose GL context a
// shown movie draws with, still exists.
// Needs: EngineState, the movie windows.
#pragma once

namespace kestrum::movie {

// Start-up: the event pump that showMovie runs while it holds the frame loop (the frame's
// pumpMessages, which also ends the program when the window is closed).
void create(int (*pumpEvents)());
// Frame presentation, before the pause hold and the swap: background media at their end are
// sought back to their start and play on.
void atFrameEnd();
// Program stop, before the renderer is destroyed: closes the movie showMovie is playing (the
// stop may come from inside it, when the window is closed) and the background media.
void stop();

}  // namespace kestrum::movie

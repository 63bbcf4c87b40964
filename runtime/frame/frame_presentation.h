// Frame presentation: the game's "show" operation with the frame clocks, the pause hold and
// the frame limiter, and the timers the game reads.
// Needs: EngineState, the renderer, the window procedure, the frame limiter.
#pragma once

namespace kestrum {

class OpenGLVarizevu;

// Shows the frame drawn so far and waits for the next slot. Holds while the window is
// inactive. May end the process (window closed, quit request).
void presentFrame();

// Flush, swap, clear, then wait for the frame slot while window events are handled. Returns
// the milliseconds spent waiting plus 1.0.
double swapAndWait(OpenGLVarizevu* renderer);

// Milliseconds since the presentation before the latest one; 1.0 instead of 0 or less.
double getFrameTime();

// Milliseconds since the end of start-up.
double getRunTime();

}  // namespace kestrum

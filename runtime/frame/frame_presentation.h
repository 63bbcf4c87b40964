// Frame presentation (presentFrame and the timers are in frame_commands.h): the swap and the
// wait for the frame slot.
// Needs: EngineState, the renderer, the window procedure, the frame limiter.
#pragma once

namespace kestrum {

class OpenGLVarizevu;

// Flush, swap, clear, then wait for the frame slot while window events are handled. Returns
// the milliseconds spent waiting plus 1.0.
double swapAndWait(OpenGLVarizevu* renderer);

}  // namespace kestrum

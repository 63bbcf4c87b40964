// The files subsystem's places in the runtime's life: start-up creates the two media resolvers
// (the general one and the movie one, apart so that a movie's unpacked file survives other
// loads), the program stop frees them, deleting the files they unpacked last. Open channels,
// the line-numbered file and the key-value file are closed and written back when the process
// exits, after the stop.
// Needs: EngineState, the media resolver.
#pragma once

namespace kestrum::files {

// Start-up: both media resolvers into EngineState, enabled, with no archive yet.
void create();
// Program stop: the movie resolver, then the general one, reset and freed.
void stop();

}  // namespace kestrum::files

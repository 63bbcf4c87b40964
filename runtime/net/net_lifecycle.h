// The network's places in the runtime's life: start-up creates the idle network record (no
// sockets, no worker until the game hosts or joins); the program stop ends the worker, sends
// each local player's leave message and frees the record.
// Needs: EngineState, the network record.
#pragma once

namespace kestrum::net {

// Start-up: the network record into EngineState, used by every network command.
void create();
// Program stop: stops the worker (asked under the mutex, waited for in steps of 100 ms), sends
// the leave messages, closes the sockets and frees the record.
void stop();

}  // namespace kestrum::net

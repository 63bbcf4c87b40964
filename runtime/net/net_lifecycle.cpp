// Creating and shutting down the network record of EngineState.
// Needs: EngineState, the network record.
#include "net/net_lifecycle.h"

#include "engine/engine_state.h"
#include "net/network.h"

namespace kestrum::net {

void create() {
  engine.network = createNetwork();
  useNetworkRecord(engine.network);
}

void stop() {
  NetworkRecord* network = engine.network;
  if (network == nullptr) return;
  engine.network = nullptr;
  shutdownNetwork(network);
}

}  // namespace kestrum::net

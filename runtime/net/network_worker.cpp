// The lobby's worker thread: the client side of every program and, on the host, the server.
// Each cycle announces and withdraws local players, reads what the server sent, accepts and
// reads the server's connections, hands text messages to local players, serves requests and
// dispatches the server's answers; then it waits on all its sockets for at most 10 ms, so a
// message is handled as soon as it arrives rather than at the next tick.
//
// The server trusts no connection. Messages from the server (read on the client socket) and
// messages to the server (read on accepted connections) are kept in separate lists, so a peer
// cannot pose as the server to the host's own players. A text, leave or query is served only
// when its sender id belongs to a player who joined through the same connection. A connection
// past the limit is closed at once, one that keeps sending garbage is closed, and reads never
// block, so a half-sent packet holds up nobody.
// Needs: network.h, net_message.h, the socket layer.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "core/little_endian.h"
#include "net/network.h"

namespace kestrum {

namespace {

constexpr int kCycleMs = 10;
// Accepted connections at once, the host's own included; one more is accepted and closed.
constexpr size_t kConnectionLimit = 100;
constexpr int kAcceptsPerCycle = 256;
// Packets read from one connection per cycle, so one busy peer cannot starve the others.
constexpr int kPacketsPerTurn = 64;
constexpr int kServerPacketsPerCycle = 4096;
// Consecutive malformed packets after which a connection is taken for hostile and closed.
constexpr int kGarbageLimit = 8;
// Players one connection may register; more join requests go unanswered.
constexpr int kPlayersPerConnection = 64;
// Messages waiting for a player the game never reads are not kept without end.
constexpr size_t kQueueLimit = 4096;
constexpr size_t kRepliesLimit = 64;
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

using Clock = std::chrono::steady_clock;

// An accepted connection. Peers name their connection by its serial number, never by a
// position in the list, which shifts as connections close. Whether the last wait found it
// readable is kept here too, so the connection list is never reused for the ready sockets.
struct Connection {
  int32_t serial = 0;
  std::unique_ptr<platform::PacketSocket> socket;
  int badPackets = 0;
  bool ready = true;
  bool closing = false;
};

struct ServerPacket {
  int32_t serial;
  NetworkMessage message;
};

struct WorkerState {
  bool clientOpen = true;
  std::vector<std::unique_ptr<Connection>> connections;
  std::vector<ServerPacket> serverInbox;
  int32_t nextPlayerId = kFirstPlayerId;
  int32_t nextSerial = 1;
  Clock::time_point acceptPausedUntil{};
  uint8_t packet[kLargestPacket];
};

// The player data of a join request: socket, id, hidden, name, 3 unused bytes and 12 bytes
// where the sender's queue fields once were (sent as zeros: addresses stay private).
NetworkMessage joinRequestFor(const NetworkPlayer& player) {
  char data[kPlayerDataSize] = {};
  writeLittleInt32(reinterpret_cast<uint8_t*>(data) + 0, player.socket);
  writeLittleInt32(reinterpret_cast<uint8_t*>(data) + 4, player.id);
  data[8] = static_cast<char>(player.hidden);
  std::memcpy(data + 9, player.name, sizeof player.name);
  data[9 + 127] = 0;
  return makeMessage(kKindJoinRequest, kToServer, 0, data, kPlayerDataSize);
}

bool sendOn(platform::PacketSocket& socket, const NetworkMessage& message, uint8_t* packet) {
  size_t size = encodeMessage(message, packet);
  return socket.sendPacket(packet, size) == platform::kSocketOk;
}

void sendToServer(NetworkRecord& net, WorkerState& state, const NetworkMessage& message) {
  if (net.clientSocket && state.clientOpen) sendOn(*net.clientSocket, message, state.packet);
}

// Players given up are withdrawn, new players announced.
void announceLocalPlayers(NetworkRecord& net, WorkerState& state) {
  std::vector<NetworkMessage> outgoing;
  {
    std::lock_guard<std::mutex> lock(net.mutex);
    for (auto node = net.localPlayers.begin(); node != net.localPlayers.end();) {
      if (node->id == kIdGivenUp) {
        outgoing.push_back(makeMessage(kKindLeave, kToServer, kIdGivenUp));
        node = net.localPlayers.erase(node);
        continue;
      }
      if (node->id == kIdNew) {
        outgoing.push_back(joinRequestFor(*node));
        node->id = kIdRequested;
      }
      ++node;
    }
  }
  for (const NetworkMessage& message : outgoing) sendToServer(net, state, message);
}

// Everything the server sent that has arrived whole.
void readFromServer(NetworkRecord& net, WorkerState& state) {
  if (!net.clientSocket || !state.clientOpen) return;
  std::vector<NetworkMessage> arrived;
  // Every packet counts toward the cycle's share, garbage too, so a server that streams bad
  // frames cannot keep the worker in this loop.
  for (int packets = 0; packets < kServerPacketsPerCycle; ++packets) {
    int size = net.clientSocket->receivePacket(state.packet, sizeof state.packet);
    if (size == platform::kSocketWouldBlock) break;
    if (size == platform::kSocketBadFrame) continue;
    if (size < 0) {
      // The server is gone: later sends fail and the socket is no longer waited on.
      state.clientOpen = false;
      break;
    }
    NetworkMessage message;
    if (decodeMessage(state.packet, static_cast<size_t>(size), message)) {
      arrived.push_back(message);
    }
  }
  if (arrived.empty()) return;
  std::lock_guard<std::mutex> lock(net.mutex);
  net.incoming.insert(net.incoming.end(), arrived.begin(), arrived.end());
}

// New connections, while there is room for them.
void acceptConnections(NetworkRecord& net, WorkerState& state) {
  if (Clock::now() < state.acceptPausedUntil) return;
  for (int round = 0; round < kAcceptsPerCycle; ++round) {
    int socket = platform::acceptConnection(net.listenSocket);
    if (socket == platform::kSocketWouldBlock) return;
    if (socket < 0) {
      // Out of descriptors, most likely: the listener stays readable, so pause rather than
      // spin on it.
      state.acceptPausedUntil = Clock::now() + kAcceptPause;
      return;
    }
    if (state.connections.size() >= kConnectionLimit) {
      platform::closeSocket(socket);
      continue;
    }
    auto connection = std::make_unique<Connection>();
    connection->serial = state.nextSerial++;
    connection->socket = std::make_unique<platform::PacketSocket>(socket);
    state.connections.push_back(std::move(connection));
  }
}

// A turn of reading for each connection that has something.
void readConnections(WorkerState& state) {
  for (auto& connection : state.connections) {
    if (connection->closing) continue;
    if (!connection->ready && !connection->socket->hasBufferedPacket()) continue;
    for (int turn = 0; turn < kPacketsPerTurn; ++turn) {
      int size = connection->socket->receivePacket(state.packet, sizeof state.packet);
      if (size == platform::kSocketWouldBlock) break;
      if (size < 0 && size != platform::kSocketBadFrame) {
        connection->closing = true;
        break;
      }
      ServerPacket entry{connection->serial, {}};
      if (size >= 0 && decodeMessage(state.packet, static_cast<size_t>(size), entry.message)) {
        connection->badPackets = 0;
        state.serverInbox.push_back(entry);
        continue;
      }
      if (++connection->badPackets >= kGarbageLimit) {
        connection->closing = true;
        break;
      }
    }
  }
}

void queueForPlayer(NetworkPlayer& player, const NetworkMessage& message) {
  if (player.queue.size() < kQueueLimit) player.queue.push_back(message);
}

// Under the mutex: text messages from the server go to the local player they name.
void deliverTexts(NetworkRecord& net) {
  for (auto message = net.incoming.begin(); message != net.incoming.end();) {
    if (message->kind != kKindText) {
      ++message;
      continue;
    }
    for (NetworkPlayer& player : net.localPlayers) {
      if (player.id >= kFirstPlayerId && player.id == message->to) {
        queueForPlayer(player, *message);
        break;
      }
    }
    message = net.incoming.erase(message);
  }
}

Connection* findConnection(WorkerState& state, int32_t serial) {
  for (auto& connection : state.connections) {
    if (connection->serial == serial) return connection.get();
  }
  return nullptr;
}

NetworkPlayer* findPeer(NetworkRecord& net, int32_t id) {
  for (NetworkPlayer& peer : net.peers) {
    if (peer.id == id) return &peer;
  }
  return nullptr;
}

void sendToConnection(WorkerState& state, int32_t serial, const NetworkMessage& message) {
  Connection* connection = findConnection(state, serial);
  if (connection == nullptr || connection->closing) return;
  // A peer that stopped reading until its backlog filled is cut off rather than waited for.
  if (!sendOn(*connection->socket, message, state.packet)) connection->closing = true;
}

void acceptJoin(NetworkRecord& net, WorkerState& state, const ServerPacket& request) {
  int players = 0;
  for (const NetworkPlayer& peer : net.peers) players += peer.socket == request.serial ? 1 : 0;
  // Ids are never reused; a peer that joins and leaves endlessly must not wrap them into the
  // negative ids that mean "everyone" and "new".
  if (players >= kPlayersPerConnection || state.nextPlayerId == INT32_MAX) return;
  NetworkPlayer& peer = net.peers.emplace_back();
  peer.socket = request.serial;
  peer.id = state.nextPlayerId++;
  peer.hidden = static_cast<uint8_t>(request.message.text[8]);
  std::memcpy(peer.name, request.message.text + 9, 127);
  peer.name[127] = 0;
  sendToConnection(state, request.serial, makeMessage(kKindJoinAccepted, peer.id, 0));
}

// The id of the index-th player counted without hidden ones; 0 when there is none.
int32_t visiblePlayerAt(NetworkRecord& net, int32_t index) {
  if (index < 0) return 0;
  for (const NetworkPlayer& peer : net.peers) {
    if (peer.hidden != 0) continue;
    if (index-- == 0) return peer.id;
  }
  return 0;
}

NetworkMessage answerTo(NetworkRecord& net, const NetworkMessage& query) {
  switch (query.kind) {
    case kKindCountQuery: {
      int32_t count = 0;
      for (const NetworkPlayer& peer : net.peers) count += peer.hidden == 0 ? 1 : 0;
      return makeNumberMessage(query.kind, query.from, 0, count);
    }
    case kKindIdAtQuery:
      return makeNumberMessage(query.kind, query.from, 0,
                               visiblePlayerAt(net, messageNumber(query)));
    case kKindNameQuery: {
      NetworkPlayer* peer = findPeer(net, messageNumber(query));
      const char* name = peer != nullptr ? peer->name : "";
      return makeMessage(query.kind, query.from, 0, name, static_cast<int32_t>(std::strlen(name)));
    }
    default:
      return makeNumberMessage(query.kind, query.from, 0, 1);
  }
}

void relayText(NetworkRecord& net, WorkerState& state, const NetworkMessage& message) {
  if (message.to != kToEveryone) {
    NetworkPlayer* recipient = findPeer(net, message.to);
    if (recipient != nullptr) sendToConnection(state, recipient->socket, message);
    return;
  }
  // A message to everyone reaches each player as a copy addressed to that player, so a
  // program with several players hands one copy to each, exactly like a private message.
  for (const NetworkPlayer& peer : net.peers) {
    NetworkMessage copy = message;
    copy.to = peer.id;
    sendToConnection(state, peer.socket, copy);
  }
}

// On the host: relays, joins, leaves and queries, in order of arrival.
void serveRequests(NetworkRecord& net, WorkerState& state) {
  std::lock_guard<std::mutex> lock(net.mutex);
  for (const ServerPacket& entry : state.serverInbox) {
    const NetworkMessage& message = entry.message;
    if (message.kind == kKindJoinRequest) {
      if (message.to == kToServer) acceptJoin(net, state, entry);
      continue;
    }
    // Everything else speaks for a player, who must have joined through this connection.
    NetworkPlayer* sender = findPeer(net, message.from);
    if (sender == nullptr || sender->socket != entry.serial) continue;
    if (message.kind == kKindText) {
      relayText(net, state, message);
    } else if (message.to != kToServer || message.kind == kKindJoinAccepted) {
      continue;
    } else if (message.kind == kKindLeave) {
      net.peers.remove_if([&](const NetworkPlayer& peer) {
        return peer.id == message.from && peer.socket == entry.serial;
      });
    } else {
      sendToConnection(state, entry.serial, answerTo(net, message));
    }
  }
  state.serverInbox.clear();
}

// Under the mutex: the server's answers and the ids it gives.
void dispatchAnswers(NetworkRecord& net, std::vector<NetworkMessage>& orphans) {
  for (const NetworkMessage& message : net.incoming) {
    if (message.from != 0) continue;
    if (message.kind > 99) {
      if (net.replies.size() < kRepliesLimit) net.replies.push_back(message);
      continue;
    }
    if (message.kind != kKindJoinAccepted || message.to < kFirstPlayerId) continue;
    auto waiting = std::find_if(net.localPlayers.begin(), net.localPlayers.end(),
                                [](const NetworkPlayer& p) { return p.id == kIdRequested; });
    if (waiting != net.localPlayers.end()) {
      waiting->id = message.to;
    } else {
      // The player was given up before the answer came: the server must not keep it.
      orphans.push_back(makeMessage(kKindLeave, kToServer, message.to));
    }
  }
  net.incoming.clear();
}

// Closed connections leave after the cycle's requests were served, so that what a peer said
// just before it closed still counts; their players leave with them.
void removeClosedConnections(NetworkRecord& net, WorkerState& state) {
  for (auto& connection : state.connections) {
    if (connection->closing) continue;
    int sent = connection->socket->flush(0);
    if (sent == platform::kSocketClosed || sent == platform::kSocketFailed) {
      connection->closing = true;
    }
  }
  auto closed = [](const std::unique_ptr<Connection>& c) { return c->closing; };
  if (std::none_of(state.connections.begin(), state.connections.end(), closed)) return;
  {
    std::lock_guard<std::mutex> lock(net.mutex);
    for (const auto& connection : state.connections) {
      if (!connection->closing) continue;
      net.peers.remove_if(
          [&](const NetworkPlayer& peer) { return peer.socket == connection->serial; });
    }
  }
  state.connections.erase(
      std::remove_if(state.connections.begin(), state.connections.end(), closed),
      state.connections.end());
}

// Wait on every socket for at most one cycle; at once when a whole packet is held.
void waitForActivity(NetworkRecord& net, WorkerState& state) {
  std::vector<platform::SocketWait> group;
  group.reserve(state.connections.size() + 3);
  group.push_back({net.wake.socket()});
  int timeoutMs = kCycleMs;
  if (net.clientSocket && state.clientOpen) {
    if (net.clientSocket->hasBufferedPacket()) timeoutMs = 0;
    net.clientSocket->flush(0);
    group.push_back({net.clientSocket->socket(), net.clientSocket->hasBacklog()});
  }
  if (net.listenSocket >= 0 && Clock::now() >= state.acceptPausedUntil) {
    group.push_back({net.listenSocket});
  }
  size_t firstConnection = group.size();
  for (auto& connection : state.connections) {
    if (connection->socket->hasBufferedPacket()) timeoutMs = 0;
    group.push_back({connection->socket->socket(), connection->socket->hasBacklog()});
  }
  if (platform::waitForSockets(group.data(), group.size(), timeoutMs) < 0) {
    for (auto& connection : state.connections) connection->ready = true;
    return;
  }
  for (size_t i = 0; i < state.connections.size(); ++i) {
    state.connections[i]->ready = group[firstConnection + i].readable;
  }
}

bool stopWasRequested(NetworkRecord& net) {
  std::lock_guard<std::mutex> lock(net.mutex);
  return net.stopRequest != 0;
}

}  // namespace

void runNetworkWorker(NetworkRecord& net) {
  auto state = std::make_unique<WorkerState>();
  bool serving = net.listenSocket >= 0;
  while (!stopWasRequested(net)) {
    net.wake.clear();
    announceLocalPlayers(net, *state);
    readFromServer(net, *state);
    if (serving) {
      acceptConnections(net, *state);
      readConnections(*state);
    }
    std::vector<NetworkMessage> orphans;
    {
      std::lock_guard<std::mutex> lock(net.mutex);
      deliverTexts(net);
    }
    if (serving) serveRequests(net, *state);
    {
      std::lock_guard<std::mutex> lock(net.mutex);
      dispatchAnswers(net, orphans);
    }
    net.changed.notify_all();
    for (const NetworkMessage& orphan : orphans) sendToServer(net, *state, orphan);
    if (serving) removeClosedConnections(net, *state);
    waitForActivity(net, *state);
  }
  state->connections.clear();
  std::lock_guard<std::mutex> lock(net.mutex);
  net.peers.clear();
  net.workerRunning = 0;
  net.stopRequest = 1;
  net.changed.notify_all();
}

}  // namespace kestrum

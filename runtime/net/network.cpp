// The lobby's record, its lifecycle and the game program's commands. Commands run on the
// game's thread: they only write to the client socket and read or change the record's lists
// under its mutex; every socket read is the worker's (network_worker.cpp). A command that
// needs the worker's answer waits at most 5 seconds, woken early by the worker's notice.
// Needs: net_message.h, the socket layer, BasicString.
#include "net/network.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <system_error>

#include "core/number_text.h"

namespace kestrum {

namespace {

using namespace std::chrono_literals;

constexpr auto kAnswerWait = 250 * 20ms;  // ids and answers
constexpr auto kStopStep = 100ms;         // stopping the worker
constexpr int kConnectTimeoutMs = 5000;
constexpr int kFarewellFlushMs = 1000;
constexpr size_t kAddressTextLimit = 4096 - 32;

NetworkRecord* installedRecord = nullptr;
std::unique_ptr<NetworkRecord> recordMadeOnFirstUse;

// Ids and indices arrive as text or reals and are read like any number, then truncated
// toward zero; what does not fit in 32 bits cannot be an id and reads as 0.
int32_t toInt32(double value) {
  if (!std::isfinite(value)) return 0;
  double whole = std::trunc(value);
  if (whole < -2147483648.0 || whole > 2147483647.0) return 0;
  return static_cast<int32_t>(whole);
}

// The runtime's one reading of a text as a number: "0x65" is 0, not player 101.
int32_t readNumberText(const BasicString& text) { return toInt32(textToNumber(text)); }

BasicString idText(int32_t id) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", id);
  return BasicString(digits);
}

// A port text: 0 or less means the default port; false for one that no socket can have.
bool readPort(const BasicString& text, uint16_t& port) {
  double value = std::trunc(textToNumber(text));
  if (!(value > 0.0)) {
    port = kDefaultPort;
    return true;
  }
  if (value > 65535.0) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

bool sendToServer(NetworkRecord& net, const NetworkMessage& message) {
  if (!net.clientSocket) return false;
  uint8_t packet[kLargestPacket];
  size_t size = encodeMessage(message, packet);
  if (net.clientSocket->sendPacket(packet, size) != platform::kSocketOk) return false;
  // What the socket did not take at once is the worker's to send.
  if (net.clientSocket->hasBacklog()) net.wake.raise();
  return true;
}

void closeSessionSockets(NetworkRecord& net) {
  net.clientSocket.reset();
  if (net.listenSocket >= 0) platform::closeSocket(net.listenSocket);
  net.listenSocket = -1;
}

bool startWorker(NetworkRecord& net) {
  // The flags are set before the thread exists, so a stop that follows at once always finds
  // a running worker to wait for and can never miss one that has not started yet.
  {
    std::lock_guard<std::mutex> lock(net.mutex);
    net.stopRequest = 0;
    net.workerRunning = 1;
    net.incoming.clear();
  }
  try {
    net.worker = std::thread(runNetworkWorker, std::ref(net));
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> lock(net.mutex);
    net.workerRunning = 0;
    return false;
  }
  return true;
}

using PlayerNode = std::list<NetworkPlayer>::iterator;

PlayerNode registerPlayer(NetworkRecord& net, const BasicString& name) {
  std::lock_guard<std::mutex> lock(net.mutex);
  NetworkPlayer& player = net.localPlayers.emplace_back();
  size_t length = name.length < 127 ? name.length : 127;
  std::memcpy(player.name, name.text, length);
  player.name[length] = 0;
  return std::prev(net.localPlayers.end());
}

// Waits for the server to give the player an id. On time-out the player is handed to the
// worker to withdraw (or removed here when no worker runs) and -1 is the result.
int32_t awaitPlayerId(NetworkRecord& net, PlayerNode player) {
  net.wake.raise();
  std::unique_lock<std::mutex> lock(net.mutex);
  bool accepted = net.workerRunning != 0 &&
                  net.changed.wait_until(lock, std::chrono::steady_clock::now() + kAnswerWait,
                                         [&] { return player->id >= 0 || !net.workerRunning; });
  if (accepted && player->id >= 0) return player->id;
  if (net.workerRunning) {
    player->id = kIdGivenUp;
  } else {
    net.localPlayers.erase(player);
  }
  return -1;
}

// Sends a query from the last local player and waits for the server's answer of that kind.
bool askServer(NetworkRecord& net, uint8_t kind, bool withArgument, int32_t argument,
               NetworkMessage& answer) {
  // The asker is the newest local player. The server answers only players it knows, so one
  // still waiting for its id, or one that left, cannot ask: the newest accepted player that
  // is still in the game asks instead.
  int32_t asker = 0;
  {
    std::lock_guard<std::mutex> lock(net.mutex);
    for (auto player = net.localPlayers.rbegin(); player != net.localPlayers.rend(); ++player) {
      if (player->id >= kFirstPlayerId && player->hasLeft == 0) {
        asker = player->id;
        break;
      }
    }
    net.replies.clear();
  }
  if (asker == 0) return false;
  NetworkMessage query = withArgument ? makeNumberMessage(kind, kToServer, asker, argument)
                                      : makeMessage(kind, kToServer, asker);
  if (!sendToServer(net, query)) return false;
  std::unique_lock<std::mutex> lock(net.mutex);
  // An answer to an earlier query that gave up can still arrive; it is not this one's.
  auto hasAnswer = [&] {
    while (!net.replies.empty()) {
      const NetworkMessage& first = net.replies.front();
      if (first.kind == kind && first.to == asker) return true;
      net.replies.pop_front();
    }
    return false;
  };
  if (!net.changed.wait_until(lock, std::chrono::steady_clock::now() + kAnswerWait, hasAnswer)) {
    return false;
  }
  answer = net.replies.front();
  net.replies.pop_front();
  return true;
}

}  // namespace

NetworkRecord::~NetworkRecord() {
  stopNetworkWorker(*this);
  closeSessionSockets(*this);
}

NetworkRecord* createNetwork() { return new NetworkRecord(); }

void stopNetworkWorker(NetworkRecord& net) {
  {
    std::unique_lock<std::mutex> lock(net.mutex);
    net.stopRequest = 1;
    net.wake.raise();
    while (net.workerRunning != 0) net.changed.wait_for(lock, kStopStep);
  }
  if (net.worker.joinable()) net.worker.join();
}

void shutdownNetwork(NetworkRecord* record) {
  if (record == nullptr) return;
  NetworkRecord& net = *record;
  stopNetworkWorker(net);
  net.setUp = 0;
  if (net.clientSocket) {
    for (const NetworkPlayer& player : net.localPlayers) {
      sendToServer(net, makeMessage(kKindLeave, kToServer, player.id));
    }
    // Nobody sends the backlog once the worker has ended, so the farewell is pushed out here.
    net.clientSocket->flush(kFarewellFlushMs);
  }
  closeSessionSockets(net);
  if (record == installedRecord) installedRecord = nullptr;
  if (record == recordMadeOnFirstUse.get()) {
    recordMadeOnFirstUse.reset();
  } else {
    delete record;
  }
}

NetworkRecord& networkRecord() {
  if (installedRecord != nullptr) return *installedRecord;
  if (!recordMadeOnFirstUse) recordMadeOnFirstUse.reset(createNetwork());
  return *recordMadeOnFirstUse;
}

void useNetworkRecord(NetworkRecord* record) { installedRecord = record; }

double hostSession(NetworkRecord& net, const BasicString& portText) {
  stopNetworkWorker(net);
  closeSessionSockets(net);
  {
    std::lock_guard<std::mutex> lock(net.mutex);
    net.peers.clear();
  }
  net.setUp = 0;
  net.isHost = 0;
  uint16_t port;
  if (!readPort(portText, port)) return 0.0;
  int listener = platform::openListener(port);
  if (listener < 0) return 0.0;
  // The host is its own first client, over the loopback interface.
  int client = platform::connectTo(platform::SocketAddress{platform::kLoopbackHost, port},
                                   kConnectTimeoutMs);
  if (client < 0) {
    platform::closeSocket(listener);
    return 0.0;
  }
  net.listenSocket = listener;
  net.clientSocket = std::make_unique<platform::PacketSocket>(client);
  if (!startWorker(net)) {
    closeSessionSockets(net);
    return 0.0;
  }
  net.isHost = 1;
  return 1.0;
}

double joinSession(NetworkRecord& net, const BasicString& hostText, const BasicString& portText) {
  stopNetworkWorker(net);
  // A program is the host or a client of someone else's host, never both at once.
  closeSessionSockets(net);
  net.setUp = 0;
  net.isHost = 0;
  uint16_t port;
  if (!readPort(portText, port)) return 0.0;
  platform::SocketAddress address{platform::kLoopbackHost, port};
  if (hostText.length > 0 && !platform::lookupAddress(hostText.cString(), address)) return 0.0;
  address.port = port;
  int client = platform::connectTo(address, kConnectTimeoutMs);
  if (client < 0) return 0.0;
  net.clientSocket = std::make_unique<platform::PacketSocket>(client);
  if (!startWorker(net)) {
    closeSessionSockets(net);
    return 0.0;
  }

  PlayerNode probe = registerPlayer(net, BasicString());
  int32_t probeId = awaitPlayerId(net, probe);
  bool answered = false;
  if (probeId >= 0) {
    NetworkMessage answer;
    answered = [&] {
      {
        std::lock_guard<std::mutex> lock(net.mutex);
        net.replies.clear();
      }
      if (!sendToServer(net, makeMessage(kKindPing, kToServer, probeId))) return false;
      std::unique_lock<std::mutex> lock(net.mutex);
      bool got = net.changed.wait_until(lock, std::chrono::steady_clock::now() + kAnswerWait,
                                        [&] { return !net.replies.empty(); });
      if (got) net.replies.pop_front();
      return got;
    }();
  }
  sendToServer(net, makeMessage(kKindLeave, kToServer, probeId >= 0 ? probeId : kIdGivenUp));
  // The probe was only the join's own test: it leaves the list too, so that later queries
  // ask as one of the game's players rather than as a player the server has forgotten.
  if (probeId >= 0) {
    std::lock_guard<std::mutex> lock(net.mutex);
    net.localPlayers.erase(probe);
  }
  if (answered) return 1.0;
  stopNetworkWorker(net);
  closeSessionSockets(net);
  return 0.0;
}

BasicString addPlayer(NetworkRecord& net, const BasicString& name) {
  PlayerNode player = registerPlayer(net, name);
  int32_t id = awaitPlayerId(net, player);
  if (id < 0) return BasicString("-1");
  {
    std::lock_guard<std::mutex> lock(net.mutex);
    net.replies.clear();
  }
  return idText(id);
}

double leavePlayer(NetworkRecord& net, const BasicString& idText) {
  int32_t id = readNumberText(idText);
  {
    std::lock_guard<std::mutex> lock(net.mutex);
    for (NetworkPlayer& player : net.localPlayers) {
      if (player.id == id) {
        player.hasLeft = 1;
        break;
      }
    }
  }
  sendToServer(net, makeMessage(kKindLeave, kToServer, id));
  return 1.0;
}

double sendMessage(NetworkRecord& net, const BasicString& sender, const BasicString& recipient,
                   const BasicString& text) {
  int32_t to = readNumberText(recipient);
  if (to == 0) to = kToEveryone;
  int32_t length = text.length > static_cast<uint32_t>(kLongestText)
                       ? kLongestText
                       : static_cast<int32_t>(text.length);
  NetworkMessage message = makeMessage(kKindText, to, readNumberText(sender), text.text, length);
  return sendToServer(net, message) ? 1.0 : 0.0;
}

BasicString receiveMessage(NetworkRecord& net, const BasicString& idText) {
  int32_t id = readNumberText(idText);
  std::lock_guard<std::mutex> lock(net.mutex);
  for (NetworkPlayer& player : net.localPlayers) {
    if (player.id != id) continue;
    if (player.queue.empty()) return BasicString();
    BasicString text;
    const NetworkMessage& first = player.queue.front();
    std::memcpy(text.writableBuffer(static_cast<uint32_t>(first.length)), first.text,
                static_cast<size_t>(first.length) + 1);
    text.recountLength();
    net.lastSender = first.from;
    player.queue.pop_front();
    return text;
  }
  return BasicString();
}

BasicString lastSender(NetworkRecord& net) {
  std::lock_guard<std::mutex> lock(net.mutex);
  return idText(net.lastSender);
}

double playerCount(NetworkRecord& net) {
  NetworkMessage answer;
  if (!askServer(net, kKindCountQuery, false, 0, answer)) return 0.0;
  return messageNumber(answer);
}

BasicString playerIdAt(NetworkRecord& net, double index) {
  NetworkMessage answer;
  if (!askServer(net, kKindIdAtQuery, true, toInt32(index), answer)) return BasicString("0");
  return idText(messageNumber(answer));
}

BasicString playerName(NetworkRecord& net, const BasicString& id) {
  NetworkMessage answer;
  if (!askServer(net, kKindNameQuery, true, readNumberText(id), answer)) {
    return BasicString("NO_DATA");
  }
  return BasicString(answer.text);
}

std::string localAddressText(const std::vector<uint32_t>& hosts) {
  // A lobby screen shows the first address to the friends who are to join, so the loopback
  // addresses, which no other machine can reach, are listed only when there is nothing else.
  auto isLoopback = [](uint32_t host) { return host >> 24 == 127; };
  bool onlyLoopback = std::all_of(hosts.begin(), hosts.end(), isLoopback);
  std::string joined;
  for (uint32_t host : hosts) {
    if (isLoopback(host) && !onlyLoopback) continue;
    std::string address = platform::hostToText(host);
    size_t added = address.size() + (joined.empty() ? 0 : 1);
    if (joined.size() + added > kAddressTextLimit) break;
    if (!joined.empty()) joined += '|';
    joined += address;
  }
  return joined;
}

BasicString localAddresses(NetworkRecord& net) {
  net.setUp = 1;
  return BasicString(localAddressText(platform::localHosts()).c_str());
}

double hostSession(const BasicString& port) { return hostSession(networkRecord(), port); }
double joinSession(const BasicString& host, const BasicString& port) {
  return joinSession(networkRecord(), host, port);
}
BasicString addPlayer(const BasicString& name) { return addPlayer(networkRecord(), name); }
double leavePlayer(const BasicString& id) { return leavePlayer(networkRecord(), id); }
double sendMessage(const BasicString& sender, const BasicString& recipient,
                   const BasicString& text) {
  return sendMessage(networkRecord(), sender, recipient, text);
}
BasicString receiveMessage(const BasicString& id) { return receiveMessage(networkRecord(), id); }
BasicString lastSender() { return lastSender(networkRecord()); }
double playerCount() { return playerCount(networkRecord()); }
BasicString playerIdAt(double index) { return playerIdAt(networkRecord(), index); }
BasicString playerName(const BasicString& id) { return playerName(networkRecord(), id); }
BasicString localAddresses() { return localAddresses(networkRecord()); }

}  // namespace kestrum

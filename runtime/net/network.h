// Message networking: the lobby record, its worker thread and the game program's commands.
// One program hosts (it listens and runs the server); every program, the host too, connects
// as a client, registers named players and sends text messages between them. All socket
// reads happen on the worker; commands talk to it through the record's lists and queues,
// guarded by the record's mutex, and wait for its answers at most 5 seconds.
// Needs: BasicString (core), the socket layer (platform/sockets.h), net_message.h.
//
// Each command exists twice: here on a given record (tests run several programs' records in
// one process), and in net_commands.h on the process's record, which start-up and the program
// stop create and end (net_lifecycle.h) with the calls below.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/basic_string.h"
#include "net/net_commands.h"
#include "net/net_message.h"
#include "platform/sockets.h"

namespace kestrum {

struct NetworkRecord;

// Start-up: a fresh, idle record (no sockets, no worker). Hand it to useNetworkRecord so the
// commands below work on it.
NetworkRecord* createNetwork();
void useNetworkRecord(NetworkRecord* record);
// Program stop: stops the worker (asked under the mutex, waited for in steps of 100 ms),
// sends each local player's leave message, closes the sockets and frees the record with
// all its lists and queues. Null is allowed.
void shutdownNetwork(NetworkRecord* record);
// The record the commands use: the one handed to useNetworkRecord, else one created on
// first use (ended by shutdownNetwork(&networkRecord()) like any other).
NetworkRecord& networkRecord();

constexpr uint16_t kDefaultPort = 27013;
constexpr int32_t kFirstPlayerId = 101;

// Local player ids before the server gives one.
constexpr int32_t kIdNew = -1;
constexpr int32_t kIdGivenUp = -2;
constexpr int32_t kIdRequested = -3;

// A local player (socket -1) or, on the host, a player known to the server (socket: the
// serial number of the connection it joined through).
struct NetworkPlayer {
  int32_t socket = -1;
  int32_t id = kIdNew;
  uint8_t hidden = 0;
  char name[128] = {};
  std::deque<NetworkMessage> queue;
  // A local player that left keeps its record, so that what is queued can still be read,
  // but it no longer asks the server anything.
  uint8_t hasLeft = 0;
};

struct NetworkRecord {
  NetworkRecord() = default;
  // Stops a worker that still runs: the thread must never outlive the record it works on.
  ~NetworkRecord();
  NetworkRecord(const NetworkRecord&) = delete;
  NetworkRecord& operator=(const NetworkRecord&) = delete;

  uint8_t isHost = 0;
  // Kept as the lobby's state flag (1 after localAddresses, 0 once a session starts or ends);
  // the socket layer itself needs no set-up.
  uint8_t setUp = 0;
  int32_t listenSocket = -1;
  std::unique_ptr<platform::PacketSocket> clientSocket;
  std::list<NetworkPlayer> localPlayers;
  std::list<NetworkPlayer> peers;
  int32_t networkType = 3;
  int32_t connectionType = 17;
  uint8_t stopRequest = 0;
  uint8_t workerRunning = 0;
  std::mutex mutex;
  std::deque<NetworkMessage> incoming;
  std::deque<NetworkMessage> replies;

  // The worker notifies `changed` when ids, answers or messages arrive and when it ends, so
  // a waiting command wakes at once instead of at its next 20 ms poll.
  std::condition_variable changed;
  // Raised to cut the worker's wait short: a stop request, a player to announce.
  platform::WakeSignal wake;
  std::thread worker;
  int32_t lastSender = 0;
};

// Asks the worker to end and waits for it in steps of at most 100 ms.
void stopNetworkWorker(NetworkRecord& net);

// Commands on a given record.
double hostSession(NetworkRecord& net, const BasicString& port);
double joinSession(NetworkRecord& net, const BasicString& host, const BasicString& port);
BasicString addPlayer(NetworkRecord& net, const BasicString& name);
double leavePlayer(NetworkRecord& net, const BasicString& id);
double sendMessage(NetworkRecord& net, const BasicString& sender, const BasicString& recipient,
                   const BasicString& text);
BasicString receiveMessage(NetworkRecord& net, const BasicString& id);
BasicString lastSender(NetworkRecord& net);
double playerCount(NetworkRecord& net);
BasicString playerIdAt(NetworkRecord& net, double index);
BasicString playerName(NetworkRecord& net, const BasicString& id);
BasicString localAddresses(NetworkRecord& net);

// The text localAddresses gives for these addresses (host byte order), "|" between them.
std::string localAddressText(const std::vector<uint32_t>& hosts);

// The worker's body (network_worker.cpp).
void runNetworkWorker(NetworkRecord& net);

}  // namespace kestrum

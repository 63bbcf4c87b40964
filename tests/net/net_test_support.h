// Helpers shared by the network tests: loopback socket pairs, free ports, a raw lobby peer
// that speaks the wire format by hand, and a one-connection scripted HTTP server.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/basic_string.h"
#include "net/net_message.h"
#include "net/network.h"
#include "platform/sockets.h"

namespace kestrum::testing {

// Two connected sockets over loopback: the connecting end and the accepted end.
struct SocketPair {
  int client = -1;
  int server = -1;
  ~SocketPair();
};
SocketPair connectedPair();

// A port nobody listens on right now.
uint16_t freePort();

std::string portText(uint16_t port);
std::string text(const BasicString& value);

// Polls a local player's queue for up to two seconds; the empty text when nothing came.
std::string awaitMessage(NetworkRecord& net, const std::string& id);

// The bytes of one framed packet as the networking library frames its reliable packets: the
// bytes 'N' and 'L', the 16-bit big-endian size, then the packet.
std::vector<uint8_t> frame(const std::vector<uint8_t>& packet);
std::vector<uint8_t> encoded(const NetworkMessage& message);
// The whole 2065-byte record as it lies in memory (the kind at offset 2064), as a peer that
// sends its records whole puts it on the wire; text bytes past the length are filler.
std::vector<uint8_t> wholeRecord(const NetworkMessage& message, uint8_t filler = 0);

// A hand-driven client of a lobby host: it writes whatever bytes a test gives it and reads
// the host's packets back.
class RawPeer {
 public:
  explicit RawPeer(uint16_t port);
  ~RawPeer();
  bool connected() const { return socket >= 0; }
  void writeBytes(const std::vector<uint8_t>& bytes);
  void writeMessage(const NetworkMessage& message);
  // Waits up to timeoutMs for a valid message of the given kind, skipping others.
  bool readMessage(uint8_t kind, NetworkMessage& message, int timeoutMs = 5000);
  // Joins as a player and returns its id, or -1.
  int32_t join(const char* name);
  // True once the host has closed this connection (waits up to timeoutMs).
  bool closedByHost(int timeoutMs = 5000);
  int socket = -1;

 private:
  platform::PacketSocket* packets = nullptr;
};

// Serves one connection: reads the request up to its empty line, then hands the socket to
// respond, which writes what the test wants and returns; the socket is closed after it
// unless respond leaves it open by returning false (or closed it and set it to -1).
class OneShotServer {
 public:
  explicit OneShotServer(std::function<bool(int& socket)> respond);
  ~OneShotServer();
  uint16_t port() const { return listenPort; }
  std::string request() const;  // after the fetch has returned

 private:
  int listener = -1;
  uint16_t listenPort = 0;
  std::thread thread;
  std::string received;
  std::atomic<bool> done{false};
  int heldSocket = -1;
};

// Ends a connection with a reset instead of an orderly close; socket becomes -1.
void resetConnection(int& socket);

}  // namespace kestrum::testing

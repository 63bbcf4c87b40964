// Helpers shared by the network tests (see net_test_support.h).
#include "net/net_test_support.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "core/little_endian.h"

namespace kestrum::testing {

// Tests that give an end to a PacketSocket set that field to -1 afterwards.
SocketPair::~SocketPair() {
  platform::closeSocket(client);
  platform::closeSocket(server);
}

// Port 0 lets the system pick the port. The connect and the wait for the listener both allow 2000
// ms, and the listener is closed once the accept is done. If openListener fails, both ends stay
// -1.
SocketPair connectedPair() {
  SocketPair pair;
  int listener = platform::openListener(0);
  if (listener < 0) return pair;
  uint16_t port = platform::localPort(listener);
  pair.client = platform::connectTo({platform::kLoopbackHost, port}, 2000);
  platform::SocketWait wait{listener};
  platform::waitForSockets(&wait, 1, 2000);
  pair.server = platform::acceptConnection(listener);
  platform::closeSocket(listener);
  return pair;
}

// The port is free when the listener closes, but nothing holds it until the test binds it.
uint16_t freePort() {
  int listener = platform::openListener(0);
  uint16_t port = platform::localPort(listener);
  platform::closeSocket(listener);
  return port;
}

std::string portText(uint16_t port) { return std::to_string(port); }

// Copies length bytes, so zero bytes inside the value are kept.
std::string text(const BasicString& value) { return std::string(value.cString(), value.length); }

std::string awaitMessage(NetworkRecord& net, const std::string& id) {
  // 400 rounds of 5 ms is the two seconds the header promises.
  for (int round = 0; round < 400; ++round) {
    BasicString got = receiveMessage(net, BasicString(id.c_str()));
    if (got.length > 0) return text(got);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return "";
}

std::vector<uint8_t> frame(const std::vector<uint8_t>& packet) {
  std::vector<uint8_t> bytes(4 + packet.size());
  bytes[0] = 'N';
  bytes[1] = 'L';
  // Big-endian: a 300-byte packet gives 0x01 then 0x2C. The size is cut to 16 bits.
  bytes[2] = static_cast<uint8_t>(packet.size() >> 8);
  bytes[3] = static_cast<uint8_t>(packet.size() & 255);
  std::copy(packet.begin(), packet.end(), bytes.begin() + 4);
  return bytes;
}

std::vector<uint8_t> wholeRecord(const NetworkMessage& message, uint8_t filler) {
  // Filled with filler first, so every text byte past the copied length keeps that value. The kind
  // goes in the last byte.
  std::vector<uint8_t> record(kMessageHeaderSize + kTextCapacity + 1, filler);
  std::memcpy(record.data(), "KSTN", 4);
  writeLittleInt32(record.data() + 4, message.length);
  writeLittleInt32(record.data() + 8, message.to);
  writeLittleInt32(record.data() + 12, message.from);
  // Text is copied only for lengths from 1 to kLongestText, so a record with a length of -1 or
  // 2048 keeps the bad length field and carries only filler.
  if (message.length > 0 && message.length <= kLongestText) {
    std::memcpy(record.data() + 16, message.text, static_cast<size_t>(message.length));
  }
  record[kMessageHeaderSize + kTextCapacity] = message.kind;
  return record;
}

void resetConnection(int& socket) {
  // Linger on with a zero time makes close send a reset instead of an orderly end.
  struct linger now = {1, 0};
  ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &now, sizeof now);
  ::close(socket);
  socket = -1;
}

std::vector<uint8_t> encoded(const NetworkMessage& message) {
  std::vector<uint8_t> packet(kLargestPacket);
  packet.resize(encodeMessage(message, packet.data()));
  return packet;
}

// The PacketSocket is made only when the connect succeeded.
RawPeer::RawPeer(uint16_t port) {
  socket = platform::connectTo({platform::kLoopbackHost, port}, 2000);
  if (socket >= 0) packets = new platform::PacketSocket(socket);
}

RawPeer::~RawPeer() { delete packets; }

void RawPeer::writeBytes(const std::vector<uint8_t>& bytes) {
  platform::writeStream(socket, bytes.data(), bytes.size(), 2000);
}

void RawPeer::writeMessage(const NetworkMessage& message) { writeBytes(frame(encoded(message))); }

// A would-block result waits up to 20 ms for data. A closed or failed socket ends the read at
// once. Packets that do not decode, or that decode to another kind, are dropped, and the loop goes
// on until the deadline.
bool RawPeer::readMessage(uint8_t kind, NetworkMessage& message, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::vector<uint8_t> buffer(platform::PacketSocket::kMaxPacket);
  while (std::chrono::steady_clock::now() < deadline) {
    int size = packets->receivePacket(buffer.data(), buffer.size());
    if (size == platform::kSocketWouldBlock) {
      platform::SocketWait wait{socket};
      platform::waitForSockets(&wait, 1, 20);
      continue;
    }
    if (size < 0) return false;
    if (decodeMessage(buffer.data(), static_cast<size_t>(size), message) && message.kind == kind) {
      return true;
    }
  }
  return false;
}

// The name is written at offset 9 of a zeroed kPlayerDataSize buffer, at most 127 characters plus
// its terminator. The new id is read from the `to` field of the join-accepted reply.
int32_t RawPeer::join(const char* name) {
  char data[kPlayerDataSize] = {};
  std::snprintf(data + 9, 128, "%s", name);
  writeMessage(makeMessage(kKindJoinRequest, kToServer, 0, data, kPlayerDataSize));
  NetworkMessage answer;
  return readMessage(kKindJoinAccepted, answer) ? answer.to : -1;
}

// Packets that arrive are read and dropped. Only a closed or failed result counts as the host
// ending the connection.
bool RawPeer::closedByHost(int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::vector<uint8_t> buffer(platform::PacketSocket::kMaxPacket);
  while (std::chrono::steady_clock::now() < deadline) {
    int size = packets->receivePacket(buffer.data(), buffer.size());
    if (size == platform::kSocketClosed || size == platform::kSocketFailed) return true;
    if (size == platform::kSocketWouldBlock) {
      platform::SocketWait wait{socket};
      platform::waitForSockets(&wait, 1, 20);
    }
  }
  return false;
}

// The worker waits up to 10 s for one connection and reads in 1024-byte chunks, allowing 5 s per
// read, until the received text holds an empty line.
OneShotServer::OneShotServer(std::function<bool(int& socket)> respond) {
  listener = platform::openListener(0);
  listenPort = platform::localPort(listener);
  thread = std::thread([this, respond] {
    platform::SocketWait wait{listener};
    if (platform::waitForSockets(&wait, 1, 10000) <= 0) return;
    int socket = platform::acceptConnection(listener);
    if (socket < 0) return;
    char chunk[1024];
    while (received.find("\r\n\r\n") == std::string::npos) {
      int got = platform::readStream(socket, chunk, sizeof chunk, 5000);
      if (got <= 0) break;
      received.append(chunk, static_cast<size_t>(got));
    }
    // Set before respond runs, so request() returns the text as soon as reading has stopped.
    done = true;
    // If respond returns true the socket is closed here. If it returns false, the socket is kept
    // in heldSocket until the destructor.
    if (respond(socket)) {
      platform::closeSocket(socket);
    } else {
      heldSocket = socket;
    }
  });
}

// The worker is joined first, so heldSocket is no longer being written when it is closed.
OneShotServer::~OneShotServer() {
  if (thread.joinable()) thread.join();
  platform::closeSocket(heldSocket);
  platform::closeSocket(listener);
}

std::string OneShotServer::request() const { return done ? received : std::string(); }

}  // namespace kestrum::testing

// The socket layer: IPv4 TCP over POSIX sockets, with what the network subsystem needs of it.
// Listening, accepting and connecting; framed packets over a stream (PacketSocket); plain
// streams with time-outs; waiting on a group of sockets; a wake signal that interrupts such a
// wait; name lookup and the machine's own addresses.
// Every socket this layer hands out is non-blocking. Results are never exceptions: a
// non-negative number is a success (a descriptor, a byte count), and the negative SocketStatus
// codes keep "closed by the peer", "would block" and "timed out" apart from real failures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace kestrum::platform {

enum SocketStatus : int {
  kSocketOk = 0,
  kSocketWouldBlock = -1,  // nothing (or not a whole packet) to read yet, or no room to write
  kSocketClosed = -2,      // the peer closed the connection (or reset it, for packets)
  kSocketTimedOut = -3,
  kSocketFailed = -4,    // any other failure; the socket is of no further use
  kSocketBadFrame = -5,  // a packet longer than the reader allows; skipped, the stream goes on
  kSocketReset = -6,     // the peer reset a plain stream: what came before it may be cut short
};

// An IPv4 address and port, both in host byte order (127.0.0.1 is 0x7F000001).
struct SocketAddress {
  uint32_t host = 0;
  uint16_t port = 0;
};

constexpr uint32_t kLoopbackHost = 0x7F000001;

// Looks a name up (a dotted address or a host name); false when it cannot be resolved.
bool lookupAddress(const char* name, SocketAddress& address);

// "a.b.c.d", without the port.
std::string hostToText(uint32_t host);

// The IPv4 addresses of this machine's interfaces that are up, loopback included.
std::vector<uint32_t> localHosts();

// A socket listening on every interface; kSocketFailed when the port cannot be had.
int openListener(uint16_t port);

// The local port a socket is bound to; 0 when unknown.
uint16_t localPort(int socket);

// A waiting connection, kSocketWouldBlock when there is none, kSocketFailed on an error that
// may pass (out of descriptors, a connection reset before it was taken).
int acceptConnection(int listener);

// Connects, waiting at most timeoutMs; a socket, or kSocketFailed / kSocketTimedOut.
int connectTo(const SocketAddress& address, int timeoutMs);

// Closes a socket. What the peer sent and nobody read is drained first, so that the close
// ends with an orderly FIN rather than a reset that could destroy data still in flight.
void closeSocket(int socket);

// Plain streams. readStream waits at most timeoutMs for bytes (0: do not wait) and gives the
// count read, kSocketClosed (an orderly end), kSocketReset, kSocketWouldBlock (timeoutMs 0),
// kSocketTimedOut or kSocketFailed.
int readStream(int socket, void* buffer, size_t capacity, int timeoutMs);
// Writes all bytes unless no byte can be written for timeoutMs; kSocketOk or a failure.
int writeStream(int socket, const void* data, size_t size, int timeoutMs);

// One entry of a group to wait on. wantWrite asks for writability as well as readability.
struct SocketWait {
  int socket = -1;
  bool wantWrite = false;
  bool readable = false;  // out: data, a new connection, an end or an error is waiting
  bool writable = false;  // out
};

// Waits until an entry is ready or timeoutMs passes (0: just look). The number of ready
// entries, or kSocketFailed.
int waitForSockets(SocketWait* entries, size_t count, int timeoutMs);

// A signal that another thread raises to end a waitForSockets early: include socket() in
// the group, and clear() it once woken.
class WakeSignal {
 public:
  WakeSignal();
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  int socket() const { return readEnd; }
  void raise();
  void clear();

 private:
  int readEnd = -1;
  int writeEnd = -1;
};

// Packets over a stream socket, framed as the networking library the lobby was first built on
// frames its reliable packets, so that a peer built on it can join: the bytes 'N' and 'L', the
// packet's size as a 16-bit big-endian number, then the packet. Packet boundaries survive any
// segmentation; a stream whose next bytes are not a frame's mark has lost them, and reading it
// fails. Reads are for one thread; writes may come from several, each packet whole. Bytes the
// socket does not take at once wait in a backlog that flush() sends on; a backlog past kMaxBacklog
// fails the send instead of growing, so a peer that stops reading cannot make the sender hold
// unbounded memory.
class PacketSocket {
 public:
  static constexpr size_t kMaxPacket = 65535;
  static constexpr size_t kMaxBacklog = 1 << 20;

  explicit PacketSocket(int socket);  // takes ownership
  ~PacketSocket();                    // closes
  PacketSocket(const PacketSocket&) = delete;
  PacketSocket& operator=(const PacketSocket&) = delete;

  int socket() const { return handle; }

  // Queues one packet and sends what the socket takes now. kSocketOk, or kSocketFailed /
  // kSocketClosed when the stream is broken or the backlog is full (nothing is queued then).
  int sendPacket(const void* data, size_t size);
  // Sends the backlog, waiting at most timeoutMs for room. kSocketOk when it is empty.
  int flush(int timeoutMs);
  bool hasBacklog();

  // The next whole packet: its size, copied into buffer; kSocketWouldBlock when no whole
  // packet has arrived; kSocketBadFrame for a packet longer than capacity (it is skipped);
  // kSocketClosed once the peer has closed (or reset) and every whole packet has been read;
  // kSocketFailed, also for a stream that is not framed.
  int receivePacket(void* buffer, size_t capacity);
  // A whole packet is already held here, so waiting on the socket would not report it.
  bool hasBufferedPacket() const;

 private:
  int sendBacklogLocked();

  int handle;
  std::mutex writeLock;
  std::vector<uint8_t> backlog;
  size_t backlogStart = 0;
  bool writeBroken = false;
  std::vector<uint8_t> inbox;
  size_t inboxStart = 0;
  size_t inboxEnd = 0;
  bool peerClosed = false;
  bool readFailed = false;
};

}  // namespace kestrum::platform

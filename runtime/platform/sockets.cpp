// The socket layer on POSIX sockets: IPv4 TCP, non-blocking descriptors, poll() for waits, a
// pipe for the wake signal, getaddrinfo for names and getifaddrs for the local addresses.
// Writes use MSG_NOSIGNAL so that a peer that went away gives a result, not SIGPIPE.
#include "platform/sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace kestrum::platform {

namespace {

using Clock = std::chrono::steady_clock;

bool setNonBlocking(int socket) {
  int flags = fcntl(socket, F_GETFL, 0);
  return flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

int newStreamSocket() {
  int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (socket < 0) return kSocketFailed;
  // Messages are small and answered at once; Nagle's delay would add tens of milliseconds.
  int on = 1;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return socket;
}

sockaddr_in toSockaddr(const SocketAddress& address) {
  sockaddr_in raw{};
  raw.sin_family = AF_INET;
  raw.sin_addr.s_addr = htonl(address.host);
  raw.sin_port = htons(address.port);
  return raw;
}

int remainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for one socket; true when it became ready before the time ran out.
bool waitForOne(int socket, short events, int timeoutMs) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    pollfd entry{socket, events, 0};
    int result = poll(&entry, 1, remainingMs(deadline));
    if (result > 0) return true;
    if (result == 0) return false;
    if (errno != EINTR) return true;  // let the caller's next call report the error
  }
}

bool isPeerGone(int error) { return error == ECONNRESET || error == EPIPE || error == ENOTCONN; }

// A frame: the bytes 'N' and 'L', the packet's size as 16 bits big-endian, then the packet.
constexpr uint8_t kFrameMark[2] = {'N', 'L'};
constexpr size_t kFrameHeaderSize = 4;

size_t framedSize(const uint8_t* header) { return static_cast<size_t>(header[2]) << 8 | header[3]; }

// Whether the first held bytes (up to two) can begin a frame.
bool startsFrame(const uint8_t* bytes, size_t held) {
  return (held < 1 || bytes[0] == kFrameMark[0]) && (held < 2 || bytes[1] == kFrameMark[1]);
}

}  // namespace

bool lookupAddress(const char* name, SocketAddress& address) {
  if (name == nullptr || name[0] == 0) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr) return false;
  const sockaddr_in* raw = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  address.host = ntohl(raw->sin_addr.s_addr);
  freeaddrinfo(found);
  return true;
}

std::string hostToText(uint32_t host) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", (host >> 24) & 255u, (host >> 16) & 255u,
                (host >> 8) & 255u, host & 255u);
  return text;
}

std::vector<uint32_t> localHosts() {
  std::vector<uint32_t> hosts;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return hosts;
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0) continue;
    const sockaddr_in* raw = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    hosts.push_back(ntohl(raw->sin_addr.s_addr));
  }
  freeifaddrs(list);
  return hosts;
}

int openListener(uint16_t port) {
  int socket = newStreamSocket();
  if (socket < 0) return kSocketFailed;
  // A host that restarts on its port must not wait for the old connections' TIME_WAIT.
  int on = 1;
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in raw = toSockaddr(SocketAddress{INADDR_ANY, port});
  if (bind(socket, reinterpret_cast<sockaddr*>(&raw), sizeof raw) != 0 ||
      listen(socket, SOMAXCONN) != 0) {
    ::close(socket);
    return kSocketFailed;
  }
  return socket;
}

uint16_t localPort(int socket) {
  sockaddr_in raw{};
  socklen_t size = sizeof raw;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&raw), &size) != 0) return 0;
  return ntohs(raw.sin_port);
}

int acceptConnection(int listener) {
  for (;;) {
    int socket = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (socket >= 0) {
      int on = 1;
      setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      return socket;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return kSocketWouldBlock;
    return kSocketFailed;
  }
}

int connectTo(const SocketAddress& address, int timeoutMs) {
  int socket = newStreamSocket();
  if (socket < 0) return kSocketFailed;
  sockaddr_in raw = toSockaddr(address);
  if (connect(socket, reinterpret_cast<sockaddr*>(&raw), sizeof raw) == 0) return socket;
  if (errno != EINPROGRESS && errno != EINTR) {
    ::close(socket);
    return kSocketFailed;
  }
  if (!waitForOne(socket, POLLOUT, timeoutMs)) {
    ::close(socket);
    return kSocketTimedOut;
  }
  int error = 0;
  socklen_t size = sizeof error;
  if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
    ::close(socket);
    return kSocketFailed;
  }
  return socket;
}

void closeSocket(int socket) {
  if (socket < 0) return;
  char discard[4096];
  for (int round = 0; round < 64; ++round) {
    if (recv(socket, discard, sizeof discard, MSG_DONTWAIT) <= 0) break;
  }
  shutdown(socket, SHUT_WR);
  ::close(socket);
}

int readStream(int socket, void* buffer, size_t capacity, int timeoutMs) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    ssize_t got = recv(socket, buffer, capacity, MSG_DONTWAIT);
    if (got > 0) return static_cast<int>(got);
    if (got == 0) return kSocketClosed;
    if (errno == EINTR) continue;
    if (errno == ECONNRESET) return kSocketReset;
    if (isPeerGone(errno)) return kSocketClosed;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return kSocketFailed;
    if (timeoutMs <= 0) return kSocketWouldBlock;
    int left = remainingMs(deadline);
    if (left <= 0 || !waitForOne(socket, POLLIN, left)) return kSocketTimedOut;
  }
}

int writeStream(int socket, const void* data, size_t size, int timeoutMs) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  size_t sent = 0;
  while (sent < size) {
    ssize_t put = send(socket, bytes + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (put > 0) {
      sent += static_cast<size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && isPeerGone(errno)) return kSocketClosed;
    if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return kSocketFailed;
    // The time-out counts from the last progress, so a slow but steady reader is served.
    if (!waitForOne(socket, POLLOUT, timeoutMs)) return kSocketTimedOut;
  }
  return kSocketOk;
}

int waitForSockets(SocketWait* entries, size_t count, int timeoutMs) {
  std::vector<pollfd> polls(count);
  for (size_t i = 0; i < count; ++i) {
    polls[i].fd = entries[i].socket;
    polls[i].events = static_cast<short>(POLLIN | (entries[i].wantWrite ? POLLOUT : 0));
    polls[i].revents = 0;
  }
  int result;
  do {
    result = poll(polls.data(), polls.size(), timeoutMs);
  } while (result < 0 && errno == EINTR);
  if (result < 0) return kSocketFailed;
  for (size_t i = 0; i < count; ++i) {
    short got = polls[i].revents;
    entries[i].readable = (got & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
    entries[i].writable = (got & POLLOUT) != 0;
  }
  return result;
}

WakeSignal::WakeSignal() {
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
    readEnd = ends[0];
    writeEnd = ends[1];
  }
}

WakeSignal::~WakeSignal() {
  if (readEnd >= 0) ::close(readEnd);
  if (writeEnd >= 0) ::close(writeEnd);
}

void WakeSignal::raise() {
  if (writeEnd < 0) return;
  char one = 1;
  // A full pipe already holds a wake-up; nothing more is needed.
  ssize_t ignored = write(writeEnd, &one, 1);
  (void)ignored;
}

void WakeSignal::clear() {
  if (readEnd < 0) return;
  char drain[64];
  while (read(readEnd, drain, sizeof drain) > 0) {
  }
}

PacketSocket::PacketSocket(int socket) : handle(socket) {
  if (handle >= 0) setNonBlocking(handle);
}

PacketSocket::~PacketSocket() { closeSocket(handle); }

int PacketSocket::sendPacket(const void* data, size_t size) {
  if (size > kMaxPacket) return kSocketFailed;
  std::lock_guard<std::mutex> lock(writeLock);
  if (writeBroken) return kSocketClosed;
  size_t pending = backlog.size() - backlogStart;
  if (pending + size + kFrameHeaderSize > kMaxBacklog) return kSocketFailed;
  if (backlogStart > 0 && backlogStart == backlog.size()) {
    backlog.clear();
    backlogStart = 0;
  }
  backlog.push_back(kFrameMark[0]);
  backlog.push_back(kFrameMark[1]);
  backlog.push_back(static_cast<uint8_t>(size >> 8));
  backlog.push_back(static_cast<uint8_t>(size & 255));
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  backlog.insert(backlog.end(), bytes, bytes + size);
  int result = sendBacklogLocked();
  return result == kSocketWouldBlock ? kSocketOk : result;
}

// Sends from the backlog until it is empty or the socket is full.
int PacketSocket::sendBacklogLocked() {
  while (backlogStart < backlog.size()) {
    ssize_t put = send(handle, backlog.data() + backlogStart, backlog.size() - backlogStart,
                       MSG_DONTWAIT | MSG_NOSIGNAL);
    if (put > 0) {
      backlogStart += static_cast<size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Keep the backlog compact so that it does not creep along its buffer.
      if (backlogStart > 65536) {
        backlog.erase(backlog.begin(), backlog.begin() + static_cast<ptrdiff_t>(backlogStart));
        backlogStart = 0;
      }
      return kSocketWouldBlock;
    }
    writeBroken = true;
    return (put < 0 && isPeerGone(errno)) ? kSocketClosed : kSocketFailed;
  }
  backlog.clear();
  backlogStart = 0;
  return kSocketOk;
}

int PacketSocket::flush(int timeoutMs) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock<std::mutex> lock(writeLock);
  for (;;) {
    if (writeBroken) return kSocketClosed;
    int result = sendBacklogLocked();
    if (result != kSocketWouldBlock) return result;
    int left = remainingMs(deadline);
    if (left <= 0) return kSocketTimedOut;
    lock.unlock();
    waitForOne(handle, POLLOUT, left);
    lock.lock();
  }
}

bool PacketSocket::hasBacklog() {
  std::lock_guard<std::mutex> lock(writeLock);
  return backlogStart < backlog.size();
}

bool PacketSocket::hasBufferedPacket() const {
  size_t held = inboxEnd - inboxStart;
  if (held == 0) return false;
  // A stream that is not framed is reported by the next read, so it counts as something held.
  if (!startsFrame(&inbox[inboxStart], held)) return true;
  return held >= kFrameHeaderSize && held >= kFrameHeaderSize + framedSize(&inbox[inboxStart]);
}

int PacketSocket::receivePacket(void* buffer, size_t capacity) {
  constexpr size_t kReadStep = 16384;
  for (;;) {
    size_t held = inboxEnd - inboxStart;
    if (held > 0 && !startsFrame(&inbox[inboxStart], held)) {
      // Without the mark the stream has lost its frame boundaries (or never had them, as
      // when something else than a lobby peer connects): nothing more in it can be trusted.
      readFailed = true;
      inboxStart = inboxEnd = 0;
      return kSocketFailed;
    }
    if (held >= kFrameHeaderSize) {
      size_t size = framedSize(&inbox[inboxStart]);
      if (held >= kFrameHeaderSize + size) {
        const uint8_t* packet = &inbox[inboxStart + kFrameHeaderSize];
        inboxStart += kFrameHeaderSize + size;
        if (size > capacity) return kSocketBadFrame;
        if (size > 0) std::memcpy(buffer, packet, size);
        return static_cast<int>(size);
      }
    }
    if (peerClosed) return kSocketClosed;
    if (readFailed) return kSocketFailed;
    // Move what is left of a partial packet to the front, then make room for the next read.
    // The inbox never holds more than one longest packet and one read step.
    if (inboxStart > 0) {
      std::memmove(inbox.data(), inbox.data() + inboxStart, held);
      inboxStart = 0;
      inboxEnd = held;
    }
    if (inbox.size() < inboxEnd + kReadStep) inbox.resize(inboxEnd + kReadStep);
    ssize_t got = recv(handle, inbox.data() + inboxEnd, kReadStep, MSG_DONTWAIT);
    if (got > 0) {
      inboxEnd += static_cast<size_t>(got);
      continue;
    }
    if (got == 0) {
      peerClosed = true;
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return kSocketWouldBlock;
    if (isPeerGone(errno)) {
      peerClosed = true;
    } else {
      readFailed = true;
    }
  }
}

}  // namespace kestrum::platform

// HTTP fetch over a plain stream. The status line and header are skipped by counting line
// feeds, and the count survives from one read to the next, so a header end split across
// reads is still found. The body goes to the file read by read, so its size is not limited
// by memory. The design gives no time-out; here a server that sends nothing for 30 seconds
// (or cannot be reached within them) ends the fetch, because the game waits on this call.
// Needs: the socket layer, BasicString; C stdio for the output file.
#include "net/http_fetch.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/sockets.h"

namespace kestrum {

namespace {

constexpr int kSilenceLimitMs = 30000;
constexpr size_t kReadSize = 4095;

// The port is truncated toward zero and kept to its low 16 bits.
uint16_t portFromNumber(double port) {
  if (!std::isfinite(port) || std::fabs(port) >= 9.0e18) return 0;
  return static_cast<uint16_t>(static_cast<int64_t>(std::trunc(port)) & 0xFFFF);
}

std::string requestText(const BasicString& path, const BasicString& host) {
  const char* pattern =
      "GET %s HTTP/1.0\r\nHost:%s\r\nAccept: */*\r\nUser-Agent: Kestrum game\r\n\r\n";
  int size = std::snprintf(nullptr, 0, pattern, path.cString(), host.cString());
  std::string request(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(request.data(), request.size(), pattern, path.cString(), host.cString());
  request.resize(static_cast<size_t>(size));
  return request;
}

// Finds where the body starts in a chunk. lineEnds counts the line feeds in a row (carriage
// returns do not break a row); the body starts after the byte that makes it 2.
size_t skipHeader(const char* chunk, size_t size, int& lineEnds) {
  for (size_t i = 0; i < size; ++i) {
    if (chunk[i] == '\r') continue;
    lineEnds = chunk[i] == '\n' ? lineEnds + 1 : 0;
    if (lineEnds == 2) return i + 1;
  }
  return size;
}

}  // namespace

double fetchHttpToFile(const BasicString& host, const BasicString& path, double port,
                       const BasicString& file) {
  return fetchHttpToFile(host, path, port, file, kSilenceLimitMs);
}

double fetchHttpToFile(const BasicString& host, const BasicString& path, double port,
                       const BasicString& file, int silenceLimitMs) {
  platform::SocketAddress address;
  if (!platform::lookupAddress(host.cString(), address)) return 0.0;
  address.port = portFromNumber(port);
  int socket = platform::connectTo(address, silenceLimitMs);
  if (socket < 0) return 0.0;

  // A file that cannot be created does not end the fetch: the body is read and dropped.
  std::FILE* output = std::fopen(file.cString(), "wb");
  // Reads come in pieces of under 4 KB; a larger file buffer saves a write call for each.
  if (output != nullptr) std::setvbuf(output, nullptr, _IOFBF, 1 << 16);
  std::string request = requestText(path, host);
  bool closedByServer = false;
  bool writeFailed = false;
  if (platform::writeStream(socket, request.data(), request.size(), silenceLimitMs) ==
      platform::kSocketOk) {
    char chunk[kReadSize];
    int lineEnds = 0;
    for (;;) {
      int got = platform::readStream(socket, chunk, sizeof chunk, silenceLimitMs);
      if (got == platform::kSocketClosed) closedByServer = true;
      if (got <= 0) break;
      size_t size = static_cast<size_t>(got);
      size_t bodyStart = lineEnds < 2 ? skipHeader(chunk, size, lineEnds) : 0;
      if (output != nullptr && bodyStart < size &&
          std::fwrite(chunk + bodyStart, 1, size - bodyStart, output) != size - bodyStart) {
        // A disk that fills must not end as a successful download of a cut-off file.
        writeFailed = true;
        break;
      }
    }
  }
  platform::closeSocket(socket);
  if (output != nullptr && std::fclose(output) != 0) writeFailed = true;
  return closedByServer && !writeFailed ? 1.0 : 0.0;
}

}  // namespace kestrum

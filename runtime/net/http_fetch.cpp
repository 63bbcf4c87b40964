// HTTP fetch over a plain stream. The status line and header are skipped by counting line
// feeds, and the count survives from one read to the next, so a header end split across
// reads is still found. The body goes to the file read by read, so its size is not limited
// by memory. A game cannot give the fetch a time-out; a server that sends nothing for 30
// seconds (or cannot be reached within them) ends it here, because the game waits on this call.
// A download counts only when it is whole: the server ended the connection in order (not by a
// reset) after at least the Content-Length it announced. The body is written as a replacement
// of the output file, committed only then; a failed download leaves no part of itself and
// keeps a file that was there before.
// Needs: the socket layer, game file names and file replacement (platform), BasicString.
#include "net/http_fetch.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "core/ascii_case.h"
#include "platform/file_replacement.h"
#include "platform/folders.h"
#include "platform/sockets.h"

namespace kestrum {

namespace {

constexpr int kSilenceLimitMs = 30000;
constexpr size_t kReadSize = 4095;
// Reads come in pieces of under 4 KB; the body is handed to the file in larger blocks.
constexpr size_t kWriteBlock = 1 << 16;
// Header bytes kept for finding the Content-Length; a header longer than this is still
// skipped, but what lies past this many bytes of it is not examined.
constexpr size_t kHeaderKept = 1 << 16;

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

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The value of a "Content-Length:" line of the header (name in any case, blanks around the
// number), or nothing when there is no such line or its value is not a plain number.
std::optional<uint64_t> contentLength(const std::string& header) {
  static constexpr char kName[] = "content-length";
  constexpr size_t kNameLength = sizeof kName - 1;
  size_t start = 0;
  while (start < header.size()) {
    size_t end = header.find('\n', start);
    if (end == std::string::npos) end = header.size();
    std::string line = header.substr(start, end - start);
    start = end + 1;
    if (line.size() <= kNameLength || !sameIgnoringCase(line.data(), kName, kNameLength)) {
      continue;
    }
    size_t at = kNameLength;
    while (at < line.size() && isBlank(line[at])) ++at;
    if (at >= line.size() || line[at] != ':') continue;
    ++at;
    while (at < line.size() && isBlank(line[at])) ++at;
    uint64_t value = 0;
    size_t digits = 0;
    for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at, ++digits) {
      if (digits == 18) return std::nullopt;
      value = value * 10 + static_cast<uint64_t>(line[at] - '0');
    }
    while (at < line.size() && (isBlank(line[at]) || line[at] == '\r')) ++at;
    if (digits == 0 || at != line.size()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

// The output file: a replacement written in blocks, or nothing when it could not be begun.
class BodyOutput {
 public:
  explicit BodyOutput(const BasicString& name) {
    std::string path = platform::resolveFileName(name.cString());
    open_ = file_.begin(path.c_str());
  }
  bool write(const char* bytes, size_t size) {
    if (!open_) return true;
    pending_.append(bytes, size);
    return pending_.size() < kWriteBlock || flush();
  }
  bool commit() { return !open_ || (flush() && file_.commit()); }

 private:
  bool flush() {
    bool written = file_.write(pending_.data(), pending_.size());
    pending_.clear();
    return written;
  }

  platform::FileReplacement file_;
  bool open_ = false;
  std::string pending_;
};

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
  BodyOutput output(file);
  std::string request = requestText(path, host);
  bool closedByServer = false;
  bool writeFailed = false;
  std::string header;
  uint64_t bodyBytes = 0;
  if (platform::writeStream(socket, request.data(), request.size(), silenceLimitMs) ==
      platform::kSocketOk) {
    char chunk[kReadSize];
    int lineEnds = 0;
    for (;;) {
      int got = platform::readStream(socket, chunk, sizeof chunk, silenceLimitMs);
      if (got == platform::kSocketClosed) closedByServer = true;
      if (got <= 0) break;
      size_t size = static_cast<size_t>(got);
      size_t bodyStart = 0;
      if (lineEnds < 2) {
        bodyStart = skipHeader(chunk, size, lineEnds);
        if (header.size() < kHeaderKept) header.append(chunk, bodyStart);
      }
      bodyBytes += size - bodyStart;
      // A disk that fills must not end as a successful download of a cut-off file.
      if (bodyStart < size && !output.write(chunk + bodyStart, size - bodyStart)) {
        writeFailed = true;
        break;
      }
    }
  }
  platform::closeSocket(socket);
  std::optional<uint64_t> announced = contentLength(header);
  bool whole = closedByServer && !writeFailed && (!announced || bodyBytes >= *announced);
  // Not committed, the replacement is discarded with the output: no partial file remains.
  return whole && output.commit() ? 1.0 : 0.0;
}

}  // namespace kestrum

// HTTP fetch: one blocking HTTP/1.0 GET whose response body is stored in a file.
// Needs: BasicString (core), the socket layer, game file names and file replacement (platform).
#pragma once

#include "core/basic_string.h"

namespace kestrum {

// Fetches path from host:port and writes the body (everything after the first empty line)
// to file, a game file name, created or replaced. 1 when the server closed the connection in
// order after its whole response (at least the Content-Length it announced), else 0; then no
// part of the body is left in the file's place and a file that was there stays as it was. A
// host that cannot be looked up or reached creates no file; a file that cannot be created does
// not stop the fetch. A server silent for 30 seconds ends the fetch with 0.
double fetchHttpToFile(const BasicString& host, const BasicString& path, double port,
                       const BasicString& file);

// The same with the silence limit in milliseconds, for callers that cannot wait 30 seconds.
double fetchHttpToFile(const BasicString& host, const BasicString& path, double port,
                       const BasicString& file, int silenceLimitMs);

}  // namespace kestrum

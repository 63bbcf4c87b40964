// HTTP fetch: one blocking HTTP/1.0 GET whose response body is stored in a file.
// Needs: BasicString (core), the socket layer (platform/sockets.h).
#pragma once

#include "core/basic_string.h"

namespace kestrum {

// Fetches path from host:port and writes the body (everything after the first empty line)
// to file, created or truncated. 1 when the server closed the connection after its response,
// else 0. A host that cannot be looked up or reached creates no file; a file that cannot be
// created does not stop the fetch. A server silent for 30 seconds ends the fetch with 0.
double fetchHttpToFile(const BasicString& host, const BasicString& path, double port,
                       const BasicString& file);

// The same with the silence limit in milliseconds, for callers that cannot wait 30 seconds.
double fetchHttpToFile(const BasicString& host, const BasicString& path, double port,
                       const BasicString& file, int silenceLimitMs);

}  // namespace kestrum

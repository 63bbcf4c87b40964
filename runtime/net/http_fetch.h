// HTTP fetch: one blocking HTTP/1.0 GET whose response body is stored in a file.
// Needs: BasicString (core), the socket layer, game file names and file replacement (platform).
#pragma once

#include "core/basic_string.h"

namespace kestrum {

// fetchHttpToFile (net_commands.h) with the silence limit in milliseconds, for callers that
// cannot wait 30 seconds.
double fetchHttpToFile(const BasicString& host, const BasicString& path, double port,
                       const BasicString& file, int silenceLimitMs);

}  // namespace kestrum

// The error log "ErrorLog.txt" in the temporary folder ($TMPDIR, else /tmp).
#pragma once

#include <string>

namespace kestrum::platform {

// The temporary folder with a trailing slash.
std::string temporaryFolder();

// The full path of the error log.
std::string errorLogPath();

// Appends text and "\r\n"; opens, writes and closes each time. Never fails visibly.
void appendErrorLog(const char* text);

// Deletes the log of a previous run; a missing file is no error.
void deleteErrorLog();

}  // namespace kestrum::platform

// runProcess: starting another program from a command line, optionally waiting for its exit
// code. The line is split into words as Windows programs split theirs (blanks separate,
// double quotes group, backslashes escape quotes) and started without a shell.
// Needs: the platform's process functions, BasicString.
#pragma once

#include <string>
#include <vector>

namespace kestrum {

// The words of a command line by the Windows rules: blanks and tabs separate words outside
// double quotes; 2n backslashes before a quote give n backslashes and the quote groups,
// 2n + 1 give n backslashes and a literal quote; "" inside quotes is a literal quote;
// backslashes elsewhere are plain characters.
std::vector<std::string> splitCommandLine(const char* line);

}  // namespace kestrum

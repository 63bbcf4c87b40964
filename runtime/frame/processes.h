// runProcess: starting another program from a command line, optionally waiting for its exit
// code. The line is split into words as Windows programs split theirs (blanks separate,
// double quotes group, backslashes escape quotes) and started without a shell.
// Needs: the platform's process functions, BasicString.
#pragma once

#include <string>
#include <vector>

#include "core/basic_string.h"

namespace kestrum {

// 1 when the program was started, else 0. exitCode is set to 0 first; with wait non-zero the
// call blocks (without pumping the window) until the program ends and stores its exit code.
// show has no meaning here: programs open their windows as they choose.
double runProcess(const BasicString& commandLine, double wait, double show, double& exitCode);

// The words of a command line by the Windows rules: blanks and tabs separate words outside
// double quotes; 2n backslashes before a quote give n backslashes and the quote groups,
// 2n + 1 give n backslashes and a literal quote; "" inside quotes is a literal quote;
// backslashes elsewhere are plain characters.
std::vector<std::string> splitCommandLine(const char* line);

}  // namespace kestrum

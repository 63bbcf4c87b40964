// runProcess and the command-line splitting. Game programs were written for a system where a
// program receives one command line and splits it itself; here the runtime splits it the same
// way and hands the words straight to the new program, so no shell ever sees a game's text.
// Needs: platform processes and game file names (platform/folders.h).
#include "frame/processes.h"

#include "frame/frame_commands.h"
#include "platform/folders.h"
#include "platform/processes.h"

namespace kestrum {

std::vector<std::string> splitCommandLine(const char* line) {
  std::vector<std::string> words;
  if (line == nullptr) return words;
  const char* at = line;
  for (;;) {
    while (*at == ' ' || *at == '\t') ++at;
    if (*at == '\0') break;
    std::string word;
    bool quoted = false;
    while (*at != '\0' && (quoted || (*at != ' ' && *at != '\t'))) {
      if (*at == '\\') {
        size_t slashes = 0;
        while (*at == '\\') {
          ++slashes;
          ++at;
        }
        if (*at == '"') {
          word.append(slashes / 2, '\\');
          if (slashes % 2 == 1) {
            word.push_back('"');
            ++at;
          }
        } else {
          word.append(slashes, '\\');
        }
      } else if (*at == '"') {
        if (quoted && at[1] == '"') {
          word.push_back('"');
          at += 2;
        } else {
          quoted = !quoted;
          ++at;
        }
      } else {
        word.push_back(*at++);
      }
    }
    words.push_back(word);
  }
  return words;
}

double runProcess(const BasicString& commandLine, double wait, double /*show*/, double& exitCode) {
  exitCode = 0.0;
  std::vector<std::string> words = splitCommandLine(commandLine.cString());
  // A program named with a folder is one of the game's files ("tools\\Setup.sh"); a bare name
  // is looked up on the PATH as the system looks up any command.
  if (!words.empty() && words[0].find_first_of("/\\") != std::string::npos) {
    words[0] = platform::resolveFileName(words[0].c_str());
  }
  int processId = 0;
  if (!platform::spawnProgram(words, &processId)) return 0.0;
  if (wait != 0.0) exitCode = platform::waitForExit(processId);
  return 1.0;
}

}  // namespace kestrum

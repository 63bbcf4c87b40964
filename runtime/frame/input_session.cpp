// Starting and ending the recorded input of a run from the environment, and the one seed the
// run, its recording and its replay agree on.
// Needs: the platform's input door and environment.
#include "frame/input_session.h"

#include <cstdio>
#include <string>

#include "platform/environment.h"
#include "platform/input_door.h"

namespace kestrum {

namespace {

// The value of a variable, or null when it is unset or empty.
const char* namedFile(const char* variable) {
  const char* value = platform::environmentValue(variable);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

void startReplay(int screenWidth, int screenHeight) {
  const char* path = namedFile("KESTRUM_REPLAY");
  if (path == nullptr) return;
  std::string reason;
  if (!platform::startInputReplay(path, screenWidth, screenHeight, &reason)) {
    std::fprintf(stderr,
                 "Kestrum: the replay file %s is not used: %s. The game runs with the devices.\n",
                 path, reason.c_str());
  }
}

uint32_t chooseSeed(uint32_t clockSeed) {
  uint32_t replayed = 0;
  bool hasReplayed = platform::replayedRunSeed(&replayed);
  uint32_t chosen = 0;
  if (platform::seedFromEnvironment(&chosen)) {
    if (hasReplayed && chosen != replayed) {
      std::fprintf(stderr,
                   "Kestrum: KESTRUM_SEED %u is not the seed of the replayed run (%u); the "
                   "replay may not repeat it.\n",
                   chosen, replayed);
    }
    return chosen;
  }
  return hasReplayed ? replayed : clockSeed;
}

void startRecording(int screenWidth, int screenHeight, uint32_t seed) {
  const char* path = namedFile("KESTRUM_RECORD");
  if (path == nullptr) return;
  std::string reason;
  if (!platform::startInputRecording(path, screenWidth, screenHeight, seed, &reason)) {
    std::fprintf(stderr, "Kestrum: input is not recorded to %s: %s.\n", path, reason.c_str());
  }
}

}  // namespace

uint32_t startRecordedInput(int screenWidth, int screenHeight, uint32_t clockSeed) {
  startReplay(screenWidth, screenHeight);
  uint32_t seed = chooseSeed(clockSeed);
  startRecording(screenWidth, screenHeight, seed);
  return seed;
}

void stopRecordedInput() { platform::stopInputSession(); }

}  // namespace kestrum

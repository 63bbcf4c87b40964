// programStop and the error state. The stop is the only way the process ends: it writes the
// error report of a debug run and exits through the standard library so static clean-up runs.
// A runtime error (a non-zero code) is also told on standard error and ends with that code as
// the exit status, so that a script or a player sees the game did not end normally.
// Needs: EngineState, platform error log.
#include "frame/program_stop.h"

#include <cstdio>
#include <cstdlib>

#include "core/runtime_error.h"
#include "frame/engine_state.h"
#include "platform/error_log.h"

namespace kestrum {

EngineState engine;

double raiseError(double code) {
  engine.errorCode = code;
  engine.errorLine = engine.currentLine;
  return code;
}

void reportLine(double module, double line) {
  engine.currentModule = module;
  engine.currentLine = line;
}

namespace {

void writeLogNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2g", value);
  platform::appendErrorLog(text);
}

// Each line is opened, written and closed on its own, so a report survives a crash midway.
void writeDebugReport() {
  platform::appendErrorLog("-End On Line");
  writeLogNumber(engine.errorCode);
  writeLogNumber(engine.errorLine - 1);
  writeLogNumber(engine.currentLine);
  writeLogNumber(engine.currentModule);
}

int exitStatusFor(double code) {
  if (code == 0.0) return 0;
  int status = static_cast<int>(code);
  return (status >= 1 && status <= 255) ? status : 1;
}

}  // namespace

void programStop() {
  if (engine.debugMode != 0) writeDebugReport();
  int status = exitStatusFor(engine.errorCode);
  if (status != 0) {
    std::fprintf(stderr, "Kestrum: runtime error %g on line %g\n", engine.errorCode,
                 engine.errorLine);
  }
  std::fflush(nullptr);
  std::exit(status);
}

void endProgram() {
  raiseError(0);
  programStop();
}

void failWithError(int code) {
  raiseError(code);
  programStop();
}

}  // namespace kestrum

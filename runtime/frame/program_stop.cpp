// programStop, the only way the process ends: it writes the error report of a debug run,
// releases the subsystems in a fixed order and exits through the standard library so static
// clean-up runs. A runtime error (a non-zero code) is also told on
// standard error and ends with that code as the exit status, so that a script or a player
// sees the game did not end normally.
// Needs: EngineState, platform error log and window, every subsystem's lifecycle, recorded
// input.
#include "frame/program_stop.h"

#include <cstdio>
#include <cstdlib>

#include "core/runtime_error.h"
#include "engine/engine_commands.h"
#include "engine/engine_state.h"
#include "files/files_lifecycle.h"
#include "frame/input_session.h"
#include "input/input_lifecycle.h"
#include "models/models_lifecycle.h"
#include "movie/movie_lifecycle.h"
#include "net/net_lifecycle.h"
#include "platform/error_log.h"
#include "platform/window.h"
#include "renderer/renderer_lifecycle.h"
#include "sound/sound_lifecycle.h"

namespace kestrum {

namespace {

bool stopping = false;
bool startupFailed = false;  // the game never ran: the exit status says so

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
  int status = (code >= 1.0 && code <= 255.0) ? static_cast<int>(code) : 1;
  return status;
}

// The releases in their order: every release tests that its resource exists, so a stop during
// a failed start-up releases only what was made.
void releaseSubsystems() {
  models::stop();  // every model slot, releasing its GL objects while the context exists
  renderer::stop();
  input::stop();
  sound::stop();  // the slots, then the sound system with its device
  net::stop();    // the worker, then each local player's leave message
  files::stop();  // the media resolvers, deleting the files they unpacked
  // The 3D engine lives until the process ends.
  if (engine.windowHandle != nullptr) {
    platform::Window* window = engine.windowHandle;
    engine.windowHandle = nullptr;
    platform::destroyWindow(window);
  }
}

int exitStatus() { return startupFailed ? 1 : exitStatusFor(engine.errorCode); }

[[noreturn]] void exitProcess(int status) {
  std::fflush(nullptr);
  std::exit(status);
}

}  // namespace

void programStop() {
  // A stop entered again from inside its own clean-up (a close event dispatched while a
  // subsystem shuts down) ends at once with the same status.
  if (stopping) exitProcess(exitStatus());
  stopping = true;
  // The recording ends where the run stops, before anything is released.
  stopRecordedInput();
  // No timer resolution was requested on this platform. A shown movie and background media
  // are closed while the renderer they draw with still exists.
  movie::stop();
  if (engine.debugMode != 0) writeDebugReport();
  releaseSubsystems();
  int status = exitStatus();
  if (status != 0 && !startupFailed) {
    std::fprintf(stderr, "Kestrum: runtime error %g on line %g\n", engine.errorCode,
                 engine.errorLine);
  }
  exitProcess(status);
}

void endProgram() {
  raiseError(0);
  programStop();
}

void failWithError(int code) {
  raiseError(code);
  programStop();
}

void stopAfterFailedStartup(const char* reason) {
  platform::showMessageBox(platform::MessageBoxKind::kError, "Kestrum", reason);
  startupFailed = true;
  programStop();
}

}  // namespace kestrum

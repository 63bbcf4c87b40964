// programEntry and getCommandLine. The settings are written before start-up in a fixed order,
// since start-up reads them while it creates the window and the renderer.
// Needs: EngineState, engine start-up, program stop.
#include "frame/program_entry.h"

#include <cstring>

#include "engine/engine_state.h"
#include "frame/engine_startup.h"
#include "frame/frame_capture.h"
#include "frame/frame_commands.h"
#include "frame/program_stop.h"

namespace kestrum {

BasicString commandLineFromArguments(int argc, char** argv) {
  BasicString line;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr) break;
    if (i > 1) line.append(" ");
    bool quote = argv[i][0] == '\0' || std::strpbrk(argv[i], " \t") != nullptr;
    if (quote) line.append("\"");
    line.append(argv[i]);
    if (quote) line.append("\"");
  }
  return line;
}

BasicString getCommandLine() { return engine.commandLine; }

int programEntry(int argc, char** argv, const char* title, GameMain gameMain,
                 const ProgramSettings& settings) {
  engine.screenWidth = settings.screenWidth;
  engine.screenHeight = settings.screenHeight;
  engine.commandLine = commandLineFromArguments(argc, argv);
  engine.fullScreen = settings.fullScreen ? 1 : 0;
  engine.framesPerSecond = settings.framesPerSecond;
  engine.debugMode = settings.debugRun ? 1 : 0;
  engine.directMouse = settings.directMouse ? 1 : 0;
  setGameReadsScreenshotKey(settings.readsF12);
  // Start-up receives the text in a buffer of at least 512 characters, as the game expects.
  engine.commandLine.reserve(512);
  engineStartup(nullptr, nullptr, engine.commandLine.cString(), 1, title);
  if (engine.windowHandle == nullptr || engine.renderer == nullptr) {
    stopAfterFailedStartup(engineStartupFailure());
  }
  engine.errorCode = 0.0;
  engine.errorLine = 0.0;
  engine.currentLine = 0.0;
  if (gameMain != nullptr) gameMain();
  programStop();
}

}  // namespace kestrum

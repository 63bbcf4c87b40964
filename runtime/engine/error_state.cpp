// The error state in EngineState: the last runtime error and the reported statement.
#include "engine/engine_commands.h"

#include "engine/engine_state.h"

namespace kestrum {

double raiseError(double code) {
  engine.errorCode = code;
  engine.errorLine = engine.currentLine;
  return code;
}

void reportLine(double module, double line) {
  engine.currentModule = module;
  engine.currentLine = line;
}

}  // namespace kestrum

// Creating, polling and destroying the one InputSystem of EngineState.
// Needs: EngineState, InputSystem, programStop.
#include "input/input_lifecycle.h"

#include "engine/engine_state.h"
#include "frame/program_stop.h"
#include "input/input_system.h"

namespace kestrum {

namespace {

constexpr int kEscape = 1;
constexpr int kLeftAlt = 56;
constexpr int kF4 = 62;

}  // namespace

void createInputSystem() {
  if (engine.input == nullptr) engine.input = new InputSystem;
}

void startInputSystem() {
  if (engine.input == nullptr) return;
  engine.input->startInput(engine.windowHandle, engine.instanceHandle, engine.directMouse != 0);
}

void pollInputForFrame() {
  InputSystem* input = engine.input;
  if (input == nullptr) return;
  input->updateKeyboard();
  input->newFrame = 1;
  bool escape = engine.escapeEnds == 1 && input->isKeyDown(kEscape);
  bool altF4 = input->isKeyDown(kLeftAlt) && input->isKeyDown(kF4);
  if (escape || altF4) endProgram();  // code 0, on the current line
}

void refreshInputAfterBreak() {
  if (engine.input == nullptr) return;
  engine.input->updateKeyboard();
  engine.input->newFrame = 1;
}

void shutDownInputSystem() {
  InputSystem* input = engine.input;
  if (input == nullptr) return;
  engine.input = nullptr;
  input->stopInput();
  delete input;
}

}  // namespace kestrum

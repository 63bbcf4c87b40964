// Creating, polling and destroying the one InputSystem of EngineState.
// Needs: EngineState, InputSystem.
#include "input/input_lifecycle.h"

#include "engine/engine_state.h"
#include "input/input_system.h"

namespace kestrum::input {

namespace {

// Scan codes as isKeyDown takes them.
constexpr int kEscape = 1;
constexpr int kLeftAlt = 56;
constexpr int kF4 = 62;

}  // namespace

void create() {
  // A second call keeps the existing system.
  if (engine.input == nullptr) engine.input = new InputSystem;
}

void start() {
  if (engine.input == nullptr) return;
  engine.input->startInput(engine.windowHandle, engine.instanceHandle, engine.directMouse != 0);
}

bool atFrameEnd() {
  InputSystem* input = engine.input;
  if (input == nullptr) return false;
  input->updateKeyboard();
  // Makes the next readMouse take this frame's motion once.
  input->newFrame = 1;
  // escapeEnds must be exactly 1; left Alt with F4 ends regardless.
  bool escape = engine.escapeEnds == 1 && input->isKeyDown(kEscape);
  bool altF4 = input->isKeyDown(kLeftAlt) && input->isKeyDown(kF4);
  return escape || altF4;
}

void refreshAfterBreak() {
  if (engine.input == nullptr) return;
  engine.input->updateKeyboard();
  engine.input->newFrame = 1;
}

void stop() {
  InputSystem* input = engine.input;
  if (input == nullptr) return;
  // The pointer is cleared before the system is stopped and deleted, so commands called from then
  // on see no input system and read 0.
  engine.input = nullptr;
  input->stopInput();
  delete input;
}

}  // namespace kestrum::input

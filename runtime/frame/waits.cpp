// The waits and the small utilities beside them. waitForAnyInput is the one polling pass that
// the others loop on; its last mouse report persists between calls, so a pointer that has not
// moved is not mistaken for input.
// Needs: EngineState, InputSystem, window procedure (pumpMessages), program stop, platform
// sleep.
#include <algorithm>
#include <cmath>

#include "engine/engine_state.h"
#include "frame/frame_commands.h"
#include "frame/window_procedure.h"
#include "input/input_system.h"
#include "platform/clock.h"

namespace kestrum {

namespace {

constexpr int kPasses = 8;
constexpr double kPassSleepMs = 5.0;
constexpr int kEscape = 1;

struct MouseReport {
  double x = 0.0;
  double y = 0.0;
  double left = 0.0;
  double right = 0.0;
  bool operator==(const MouseReport&) const = default;
};

MouseReport lastMouseReport;

// One refresh serves the whole scan: a key that goes down meanwhile is latched and seen by the
// next pass.
bool anyKeyDown(InputSystem& input) {
  input.updateKeyboard();
  for (int code = 0; code < 255; ++code) {
    if (input.isKeyDown(code)) return true;
  }
  return false;
}

bool mouseReportChanged(InputSystem& input) {
  MouseReading reading;
  input.readMouse(&reading);
  clampPointerToScreen(input);
  MouseReport report{static_cast<double>(input.mouseX), static_cast<double>(input.mouseY),
                     reading.left != 0 ? 1.0 : 0.0, reading.right != 0 ? 1.0 : 0.0};
  if (report == lastMouseReport) return false;
  lastMouseReport = report;
  return true;
}

bool axisActive(int32_t value) { return std::fabs(std::clamp(value / 32767.0, -1.0, 1.0)) > 0.1; }

bool joystickActive(InputSystem& input) {
  for (int index = input.joystickCount() - 1; index >= 0; --index) {
    JoystickState state{};
    input.readJoystick(index, &state);
    for (uint8_t button : state.buttons) {
      if (button != 0) return true;
    }
    if (axisActive(state.x) || axisActive(state.y) || axisActive(state.z)) return true;
    uint32_t view = state.pointOfView[0];
    if (view == 0 || view == 9000 || view == 18000 || view == 27000) return true;
  }
  return false;
}

}  // namespace

void setEscapeEnds(double flag) { engine.escapeEnds = flag != 0.0 ? 1 : 0; }

platform::Window* getWindowHandle() { return engine.windowHandle; }

void waitForAnyInput() {
  for (int pass = 0; pass < kPasses; ++pass) {
    pumpMessages();
    InputSystem* input = engine.input;
    if (input == nullptr) {
      platform::sleepMs(kPassSleepMs);
      continue;
    }
    input->updateKeyboard();
    input->newFrame = 1;
    if (engine.escapeEnds == 1 && input->isKeyDown(kEscape)) programStop();
    if (anyKeyDown(*input) || mouseReportChanged(*input) || joystickActive(*input)) return;
    platform::sleepMs(kPassSleepMs);
  }
}

void waitForKey() {
  if (engine.input == nullptr) return;
  while (engine.input->anyCharacterKey() == 0) {
    pumpMessages();
    waitForAnyInput();
  }
  while (engine.input->anyCharacterKey() != 0) {
  }
}

void waitForMouse() {
  if (engine.input == nullptr) return;
  // A held button must be released first. The pump keeps the window answering (and closable)
  // while a player holds the button.
  while (engine.input->anyMouseButton()) {
    pumpMessages();
    platform::sleepMs(1.0);
  }
  while (!engine.input->anyMouseButton()) waitForAnyInput();
}

double boxesOverlap(double x1, double y1, double w1, double h1, double x2, double y2, double w2,
                    double h2) {
  auto spansMeet = [](double a, double aSize, double b, double bSize) {
    double aLow = std::min(a, a + aSize);
    double aHigh = std::max(a, a + aSize);
    double bLow = std::min(b, b + bSize);
    double bHigh = std::max(b, b + bSize);
    return std::max(aLow, bLow) <= std::min(aHigh, bHigh);
  };
  return spansMeet(x1, w1, x2, w2) && spansMeet(y1, h1, y2, h2) ? 1.0 : 0.0;
}

}  // namespace kestrum

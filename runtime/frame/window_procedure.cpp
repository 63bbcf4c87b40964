// The window procedure on the platform's events, and the pump. A focus
// change only matters for the main window: another window of the runtime (a movie, a second
// window of a test) taking the focus is still the main window losing it.
// Needs: EngineState, platform window and events, program stop, the renderer's mode flag.
#include "frame/window_procedure.h"

#include "engine/engine_state.h"
#include "frame/program_stop.h"
#include "renderer/opengl_varizevu.h"

namespace kestrum {

namespace {

void showPauseCaption(bool paused) {
  BasicString caption(engine.windowTitle);
  if (paused) caption.append(" <pause>");
  platform::setWindowText(engine.windowHandle, caption.cString());
  engine.paused = paused ? 1 : 0;
}

}  // namespace

void windowProcedure(const platform::WindowEvent& event) {
  switch (event.kind) {
    case platform::EventKind::kFocusLost:
    case platform::EventKind::kFocusGained:
      // A debug run never pauses, so that a debugger can take the focus.
      if (event.window == engine.windowHandle && engine.debugMode == 0) {
        showPauseCaption(event.kind == platform::EventKind::kFocusLost);
      }
      break;
    case platform::EventKind::kCloseRequest:
      if (event.window == engine.windowHandle) programStop();
      break;
    case platform::EventKind::kQuitRequest:
      programStop();  // never returns
    case platform::EventKind::kMovedOrSized:
      // The X server repaints what the window uncovered; the game's picture comes back with
      // the next presented frame.
      break;
    case platform::EventKind::kOther:
      // Keyboard, mouse, wheel and text events reach the input system through the event
      // watch it registers when it starts, as SDL queues them.
      break;
  }
}

int pumpMessages() {
  platform::WindowEvent event;
  while (platform::pollEvent(&event)) windowProcedure(event);
  return 1;
}

int leaveScreenForDialog() {
  OpenGLVarizevu* renderer = engine.renderer;
  if (renderer != nullptr && renderer->fullScreen) {
    platform::leaveFullScreenMode(engine.windowHandle);
  }
  platform::setWindowFramed(engine.windowHandle, true);
  platform::hideWindow(engine.windowHandle);
  if (renderer != nullptr) renderer->fullScreen = 0;
  return 1;
}

}  // namespace kestrum

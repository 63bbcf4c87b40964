// Creating, resetting and destroying the one renderer of EngineState.
// Needs: EngineState, the renderer.
#include "renderer/renderer_lifecycle.h"

#include "engine/engine_state.h"
#include "renderer/opengl_varizevu.h"

namespace kestrum::renderer {

// The renderer enters EngineState only after createContext reports success; on a zero result it is
// deleted, and engine.renderer keeps the value it had, which every command checks for null.
bool create() {
  auto* renderer = new OpenGLVarizevu;
  if (renderer->createContext(engine.windowHandle, engine.screenWidth, engine.screenHeight, 0,
                              engine.framesPerSecond) == 0) {
    delete renderer;
    return false;
  }
  engine.renderer = renderer;
  return true;
}

void start() {
  if (engine.renderer == nullptr) return;
  if (engine.fullScreen != 0) {
    engine.renderer->enterFullScreen();
  } else {
    engine.renderer->enterWindowed();
  }
}

void atFrameStart() {
  if (engine.renderer != nullptr) engine.renderer->resetFrameState();
}

// The pointer is cleared before the delete, so any code reached from the destructor through
// engine.renderer finds no renderer rather than one that is half destroyed.
void stop() {
  OpenGLVarizevu* renderer = engine.renderer;
  engine.renderer = nullptr;
  delete renderer;
}

}  // namespace kestrum::renderer

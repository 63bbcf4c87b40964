// The game's commands that land on the renderer: the screen mode and size, the frame rate.
// Needs: EngineState (the renderer), number conversion.
#include "renderer/renderer_commands.h"

#include "core/number_conversion.h"
#include "engine/engine_state.h"
#include "renderer/opengl_varizevu.h"

namespace kestrum {

double setScreen(double width, double height, double fullScreen) {
  OpenGLVarizevu* renderer = engine.renderer;
  if (renderer == nullptr) return 0.0;
  int w = saturateToInt32(width);
  int h = saturateToInt32(height);
  // A size of 0 keeps the current one; a negative size could never be shown, so it keeps it too.
  if (w > 0) renderer->screenWidth = w;
  if (h > 0) renderer->screenHeight = h;
  int result =
      saturateToInt32(fullScreen) != 0 ? renderer->enterFullScreen() : renderer->enterWindowed();
  return static_cast<double>(result);
}

double isFullScreen() {
  return (engine.renderer != nullptr && engine.renderer->fullScreen) ? 1.0 : 0.0;
}

void getScreenSize(double& width, double& height) {
  width = engine.renderer != nullptr ? engine.renderer->screenWidth : 0.0;
  height = engine.renderer != nullptr ? engine.renderer->screenHeight : 0.0;
}

void setFrameRate(double framesPerSecond) {
  if (engine.renderer != nullptr) engine.renderer->setFrameRate(saturateToInt32(framesPerSecond));
}

}  // namespace kestrum

// The fade-in of a background picture: it takes the frame loop over for 1.5 s, presenting
// frames itself, so it lives above both the 2D drawing and frame presentation.
// Needs: EngineState, the renderer, background images, the alpha mode, the media resolver,
// presentFrame.
#include <string>

#include "engine/engine_state.h"
#include "files/media_resolver.h"
#include "frame/frame_commands.h"
#include "gfx2d/backgrounds.h"
#include "gfx2d/gfx2d_commands.h"
#include "platform/gl.h"
#include "renderer/opengl_varizevu.h"

namespace kestrum {

namespace {

constexpr double kFadeMs = 1500.0;

}  // namespace

double fadeInBackgroundImage(const BasicString& path) {
  OpenGLVarizevu* renderer = engine.renderer;
  if (renderer == nullptr) return 0.0;
  std::string file = path.cString();
  if (resolveMediaFile(generalMediaResolver(), path.cString(), file) == 0) return 0.0;
  loadBackground(*renderer, 1, file.c_str());
  renderer->freeBackground(0);
  glClear(GL_COLOR_BUFFER_BIT);
  // Each presented frame starts black (background 0 is gone), so the additive picture grows
  // out of black; the fade ends on the clock, whatever the frame rate.
  double end = currentTimeMs() + kFadeMs;
  double remaining = 0.9;
  do {
    setAlphaMode(1.0 - remaining);
    drawBackground(*renderer, 1);
    presentFrame();
    remaining = (end - currentTimeMs()) / kFadeMs;
  } while (remaining > 0.0 && remaining < 1.0);
  glDisable(GL_BLEND);
  renderer->drawingAlpha = 1.0f;
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  drawBackground(*renderer, 1);
  presentFrame();
  renderer->freeBackground(1);
  return loadBackground(*renderer, 0, file.c_str()) ? 1.0 : 0.0;
}

}  // namespace kestrum

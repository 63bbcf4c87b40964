// The models' door to GL: releasing a part's buffers and ramp texture and a slot's textures, and
// making the textures a multi-part description names, on the renderer's context. The 3D engine
// installs it when it is created; the model slots hold no GL of their own.
// Needs: the renderer (entry points, texture upload, binding cache), image files, the models'
// door.
#pragma once

#include "models/model_graphics.h"

namespace kestrum {

class OpenGLVarizevu;

class GLModelGraphics final : public ModelGraphics {
 public:
  explicit GLModelGraphics(OpenGLVarizevu& renderer) : renderer_(renderer) {}
  void releasePartObjects(uint32_t bufferA, uint32_t bufferB, uint32_t rampTexture) override;
  void releaseTextures(const std::vector<uint32_t>& names) override;
  uint32_t makeTexture(const char* path, int32_t keyColour) override;

 private:
  OpenGLVarizevu& renderer_;
};

}  // namespace kestrum

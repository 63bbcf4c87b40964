// The models' GL door on the renderer's context.
// Needs: the renderer, image files.
#include "gfx3d/model_graphics_gl.h"

#include "gfx2d/image_files.h"
#include "platform/gl.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/texture_binding.h"
#include "renderer/texture_upload.h"

namespace kestrum {

// A part's two buffers go through the renderer's buffer entry point, so they are skipped when it
// is missing; the ramp texture goes through core GL.
void GLModelGraphics::releasePartObjects(uint32_t bufferA, uint32_t bufferB, uint32_t rampTexture) {
  // Names are only deleted while the context exists.
  if (!renderer_.contextReady) return;
  if (renderer_.gl.deleteBuffers != nullptr) {
    for (GLuint buffer : {bufferA, bufferB}) {
      if (buffer != 0) renderer_.gl.deleteBuffers(1, &buffer);
    }
  }
  if (rampTexture != 0) {
    GLuint name = rampTexture;
    glDeleteTextures(1, &name);
    // GL rebinds 0 wherever a deleted texture was bound, so the renderer's cached binding state is
    // dropped rather than left naming a texture that is gone.
    forgetCachedGLState(renderer_);
  }
}

void GLModelGraphics::releaseTextures(const std::vector<uint32_t>& names) {
  if (!renderer_.contextReady) return;
  for (GLuint name : names) {
    if (name != 0) glDeleteTextures(1, &name);
  }
  // Called even when every name is 0, for the same reason as in releasePartObjects.
  forgetCachedGLState(renderer_);
}

uint32_t GLModelGraphics::makeTexture(const char* path, int32_t keyColour) {
  ImageRecord image;
  // A missing or unreadable file, or a zero-sized image, answers 0, as does a failed upload below.
  if (!readImageFile(image, path, keyColour) || image.width == 0 || image.height == 0) return 0;
  GLuint name = 0;
  if (!uploadTexture(renderer_, image, 0, 0, 0, 0, &name, nullptr, false, false)) return 0;
  return name;
}

}  // namespace kestrum

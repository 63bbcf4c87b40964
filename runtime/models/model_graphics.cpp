// The installed GL door of the models, and the release of a part's GL objects through it.
// Needs: model_graphics.h.
#include "models/model_graphics.h"

namespace kestrum {

namespace {

ModelGraphics* installed = nullptr;

}  // namespace

void installModelGraphics(ModelGraphics* graphics) { installed = graphics; }

ModelGraphics* modelGraphics() { return installed; }

void releasePartObjects(MeshObjectX& part) {
  bool holdsAny = part.bufferA != 0 || part.bufferB != 0 || part.rampTexture != 0;
  if (holdsAny && installed != nullptr) {
    installed->releasePartObjects(part.bufferA, part.bufferB, part.rampTexture);
  }
  part.bufferA = 0;
  part.bufferB = 0;
  part.rampTexture = 0;
}

void releasePartBuffers(MeshObjectX& part) {
  bool holdsAny = part.bufferA != 0 || part.bufferB != 0;
  if (holdsAny && installed != nullptr)
    installed->releasePartObjects(part.bufferA, part.bufferB, 0);
  part.bufferA = 0;
  part.bufferB = 0;
}

}  // namespace kestrum

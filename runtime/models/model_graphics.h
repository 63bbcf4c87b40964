// The door through which the models reach GL without including it: the 3D engine installs an
// implementation once it has a GL context, and the model slots call it to release the GL objects
// of a part or a slot when they are cleared, reloaded or rebuilt, and to make the textures that a
// multi-part description names. With nothing installed (tests, tools, before the 3D engine
// exists) there is nothing to release and every such texture is 0; loading still succeeds.
// Needs: the records (mesh_records.h).
#pragma once

#include <cstdint>
#include <vector>

#include "models/mesh_records.h"

namespace kestrum {

// The key colour of description textures: the sprites' key colour (red 255, green 0,
// blue 128), whose texels become transparent.
inline constexpr int32_t kModelTextureKeyColour = 0x8000FF;

class ModelGraphics {
 public:
  virtual ~ModelGraphics() = default;
  // Deletes a part's GL buffers and ramp texture: the names that are not 0 among the three.
  virtual void releasePartObjects(uint32_t bufferA, uint32_t bufferB, uint32_t rampTexture) = 0;
  // Deletes textures that a slot owns (names of 0 are among them when a texture failed).
  virtual void releaseTextures(const std::vector<uint32_t>& names) = 0;
  // Makes a GL texture from the image file at path (a readable file: the name has passed the
  // media resolver), read as BMP, else PNG, with keyColour's texels made transparent. Returns
  // the texture's name, or 0 when the image cannot be read.
  virtual uint32_t makeTexture(const char* path, int32_t keyColour) = 0;
};

// Installs graphics (null removes it). Not owned: it must outlive its installation.
void installModelGraphics(ModelGraphics* graphics);
// The installed implementation, or null.
ModelGraphics* modelGraphics();

// Releases the part's GL buffers and ramp texture through the installed implementation (when
// one is installed and the part holds any) and zeroes the three names.
void releasePartObjects(MeshObjectX& part);
// The same for the two buffers only, whose content a rebuild makes stale; the ramp texture
// depends on the colour table alone and stays.
void releasePartBuffers(MeshObjectX& part);

}  // namespace kestrum

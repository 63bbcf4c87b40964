// Where the engine's special light (bump mapping, cel shading, stencil shadows) joins model
// drawing. drawPart calls these at four points of its sequence; each one here leaves drawing
// as the eight GL lights have it, so a special light that is switched on changes nothing yet
// but how the vertices travel (streamed, since it may rewrite them at every draw).
// Needs: the engine, the model records, the frame choice.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx3d/frame_choice.h"
#include "models/mesh_records.h"

namespace kestrum {

class Varizevu3D;

// What a hook is told about the part being drawn.
struct SpecialLightDraw {
  Varizevu3D& engine3D;
  MeshObjectX& part;
  FrameChoice frames;
  // The slot's own texture names for a multi-part slot, else null (the renderer's binding).
  const std::vector<uint32_t>* textureNames;
};

// setLight with a negative index: the special light's kind (-1 bump mapping, -3 shadows, any
// other cel shading), position and switch (spot not 0); -3 opens or closes the shadow pass.
void setSpecialLight(Varizevu3D& engine3D, int32_t index, float x, float y, float z, float spot);

// Preparation, before anything of the part is computed, whenever the special light is on (with
// or without multitexturing): the normals, tangents, ramp texture or edge table the effect
// needs. False when the hook has dealt with the part entirely (a shadow volume) and drawPart
// draws nothing more of it.
bool prepareSpecialLight(SpecialLightDraw& draw);

// Per-vertex values, on the working vertices after the blend, while the special light is on
// and multitexturing exists.
void writeSpecialLightValues(SpecialLightDraw& draw);

// The texture units, environments and coordinate arrays of the effect, with arrays the base of
// the vertex arrays (null: offsets into the bound buffer). False leaves the ordinary setup to
// drawPart.
bool setUpSpecialLightTextures(SpecialLightDraw& draw, const MeshVertex* arrays);

// After the model is drawn, its matrix still applied and its arrays off: the cel-shading
// outline.
void drawSpecialLightOutline(SpecialLightDraw& draw);

}  // namespace kestrum

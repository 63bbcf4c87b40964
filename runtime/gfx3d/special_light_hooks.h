// Where the engine's special light (bump mapping, cel shading, stencil shadows) joins model
// drawing. drawPart calls these at four points of its sequence (special_light.cpp implements
// them). Without multitexturing only the preparation runs and the part is drawn as the eight GL
// lights have it. Under the shadow light a part is drawn as it is while no shadow pass is open;
// inside one it is only a caster (without multitexturing, nothing: drawing it plain could do
// nothing but mark the stencil).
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
  // The light's position in the part's own space, found by the preparation.
  float light[3] = {0, 0, 0};
};

// setLight with a negative index: the special light's kind (-1 bump mapping, -3 shadows, any
// other cel shading), position and switch (spot not 0); -3 opens or closes the shadow pass.
void setSpecialLight(Varizevu3D& engine3D, int32_t index, float x, float y, float z, float spot);

// Whether the part is a shadow caster whose volume goes into an open shadow pass: it is drawn
// even outside the view, since its shadow may fall into it.
bool castsShadowVolume(const Varizevu3D& engine3D);

// Preparation, before anything of the part is computed, whenever the special light is on (with
// or without multitexturing): the light in the part's space and the normals, tangents, ramp
// texture or edge table the effect needs. False when the hook has dealt with the part entirely
// (a shadow caster) and drawPart draws nothing more of it.
bool prepareSpecialLight(SpecialLightDraw& draw);

// Per-vertex values, on the working vertices after the blend, while the special light is on
// and multitexturing exists.
void writeSpecialLightValues(SpecialLightDraw& draw);

// The texture units, environments and coordinate arrays of the effect, with arrays the base of
// the vertex arrays (null: offsets into the bound buffer). drawPart calls it inside a GL state
// guard that lasts until the outline is drawn. False leaves the ordinary setup to drawPart.
bool setUpSpecialLightTextures(SpecialLightDraw& draw, const MeshVertex* arrays);

// After the model is drawn, its matrix still applied and its arrays off: the cel-shading
// outline.
void drawSpecialLightOutline(SpecialLightDraw& draw);

}  // namespace kestrum

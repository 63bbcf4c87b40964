// Drawing the models of the model slots through the camera and the transform stack: the frames
// and blend chosen, the parts outside the view cone skipped, the vertices handed to GL from
// buffer objects or memory, the slot's or the game's textures on the two texture units, vertex
// colours, normals for the lights and sphere mapping, the texture offset. Every draw leaves GL
// as it found it for the 2D drawing that may follow: texture unit 0 active for both the server
// and the client arrays, no array buffer bound, no client array on, the model-view matrix and
// the binding cache as they were, the colour the renderer's drawing alpha.
//
// Surprising: each part is flushed once drawn. On llvmpipe that is faster than one flush at the
// frame's end (1,000 draws of 1,000 lit triangles: 62-79 ms against 123-152 ms), since the
// rasterizer threads start on a part while the next one is prepared.
// Needs: the engine (transform stack, camera, lights, offsets), the model slots, the frame
// choice, the view cone, the vertex blending and buffers, the renderer's binding, the special
// light's hooks, GL.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx3d/frame_choice.h"
#include "gfx3d/matrix_math.h"
#include "models/mesh_records.h"
#include "models/model_slots.h"

namespace kestrum {

class Varizevu3D;

// Slot 0 .. 4095 (the caller checks).
void drawModel(Varizevu3D& engine3D, int32_t slot, const FrameRequest& request);

// A multi-part slot draws every part with its own textures (the slot's, or none), then binds
// again what the game had bound; any other slot draws its first part with the game's binding
// (setModelTextures).
void drawSlot(Varizevu3D& engine3D, ModelSlot& slot, const FrameRequest& request);

// One part. textureNames: the slot's own textures for a multi-part slot, already bound.
void drawPart(Varizevu3D& engine3D, MeshObjectX& part, const FrameRequest& request,
              const std::vector<uint32_t>* textureNames);

// Whether GL must bring the normals back to length 1 before lighting: the model matrix is not
// a pure rotation and translation (a scale on some level, or an extra matrix that scales), or
// the normals were blended between two frames.
bool needsNormalisation(const Matrix4d& model, bool blended);

}  // namespace kestrum

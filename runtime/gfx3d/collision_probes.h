// The collision commands' probes as a debug run draws them, in the camera's world (the GL
// matrix as it stands, without the transform stack): a wire sphere, the box's twelve edges or
// the ray's line, green and 5 pixels wide when they meet nothing, red and 1 pixel wide on a
// hit. Drawn untextured and unlit; the colour is left white.
// Needs: the engine's renderer, the collision shapes, the debug drawing, GL.
#pragma once

#include "models/collision.h"

namespace kestrum {

class Varizevu3D;

void drawSphereProbe(Varizevu3D& engine3D, const Vector3& centre, float radius, bool hit);
void drawBoxProbe(Varizevu3D& engine3D, const OrientedBox& box, bool hit);
void drawRayProbe(Varizevu3D& engine3D, const Vector3& origin, const Vector3& second, bool hit);

}  // namespace kestrum

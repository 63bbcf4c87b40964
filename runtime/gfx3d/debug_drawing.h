// The 3D engine's debug drawing: coloured axes at a point of the camera's world, and single
// lines and points in the current transform. They are drawn untextured whatever the models
// have bound on either texture unit, and leave the binding as they found it.
// Needs: the engine (camera matrix, renderer), the renderer's binding, GL.
#pragma once

#include <cstdint>

namespace kestrum {

class Varizevu3D;

// A line width or point size from the game: 1 .. 512, below 1 (or not a number) 1.
float clampedStrokeSize(double size);
// GL's colour for a packed colour: red, green, blue in bits 0..7, 8..15, 16..23, each / 255.
void setPackedColour(int32_t colour);

// Arrows 20 units long along x (red), y (green) and z (blue) at (x, y, z), in the camera's
// world: the transform stack is ignored. The GL colour is left blue.
void drawAxes(Varizevu3D& engine3D, double x, double y, double z);
void drawLine3D(Varizevu3D& engine3D, double x1, double y1, double z1, double x2, double y2,
                double z2, int32_t colour, double width);
void drawPoint3D(Varizevu3D& engine3D, double x, double y, double z, int32_t colour, double size);

}  // namespace kestrum

// Drawing a sprite slot's texture as a quad: at a position (top-left, y downward), stretched,
// rotated and zoomed about its centre, or as a billboard in 3D. The slot is bound on unit 0.
// Needs: the renderer's slot tables and binding.
#pragma once

#include <cmath>

namespace kestrum {

class OpenGLVarizevu;

// A position or size from the game as the pixel it lands on: the double becomes a 32-bit float
// first and is then rounded up, so 30.000000000000004 (what decimal steps produce) is 30.
inline float ceilToPixel(double value) { return std::ceil(static_cast<float>(value)); }

void drawSlotAt(OpenGLVarizevu& renderer, int slot, double x, double y);
void drawSlotStretched(OpenGLVarizevu& renderer, int slot, double x, double y, double width,
                       double height);
void drawSlotTransformed(OpenGLVarizevu& renderer, int slot, double x, double y, double angle,
                         double zoom);
// (x, y, z) is the bottom centre of a quad facing the camera; the binding is restored after.
void drawSlotBillboard(OpenGLVarizevu& renderer, int slot, double x, double y, double z,
                       double scale);

}  // namespace kestrum

// Bitmap-font text at a point of the 3D scene, in two forms: with a scale, square characters
// on a quad that faces the camera (the text's bottom centre on the point); with scale 0, flat
// screen text of the font's pixel size, centred over the point's projection and standing on
// it at its depth. Culling is off while it draws; the texture binding is restored after.
// Needs: the font slots and 2D text drawer (gfx2d/bitmap_font.h), the renderer's binding, GL.
#pragma once

namespace kestrum {

class OpenGLVarizevu;

// Draws text in font (0 .. 15; any other number draws nothing) at (x, y, z) through the
// current model-view and projection.
void drawText3d(OpenGLVarizevu& renderer, int font, const char* text, double x, double y, double z,
                double scale);

}  // namespace kestrum

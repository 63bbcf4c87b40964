// The game's 2D drawing commands: sprites, primitives, bitmap-font text, background images.
// Positions are pixels from the viewport's top-left corner, y downward; colours are numbers
// red + green * 256 + blue * 65536, where 0x8000FF is the key colour (transparent). Numbers
// are truncated toward zero; a sprite slot outside 0 .. 65535 is runtime error 7. Before the
// renderer exists every command does nothing and answers 0.
#pragma once

#include "core/basic_string.h"

namespace kestrum {

// --- Sprites -------------------------------------------------------------------------------
// Loads an image file (BMP or PNG) into a slot; the key colour becomes transparent. 1 or 0.
double loadSprite(const BasicString& path, double slot);
// The same, with the picture's blue channel turned into a normal map for bump mapping.
double loadBumpSprite(const BasicString& path, double slot);
void drawSprite(double slot, double x, double y);
void drawSpriteStretched(double slot, double x, double y, double width, double height);
// Zoomed about the sprite's centre; negative zooms count as positive.
void drawSpriteZoomed(double slot, double x, double y, double zoomX, double zoomY);
// Rotated by angle degrees about the sprite's centre.
void drawSpriteRotated(double slot, double x, double y, double angle);
void drawSpriteRotoZoom(double slot, double x, double y, double angle, double zoom);
void getSpriteSize(double slot, double& width, double& height);
// Copies the screen rectangle into the slot. 1.
double grabSprite(double slot, double x, double y, double width, double height);
// 1 when a visible pixel of one sprite lies over an opaque pixel of the other, else 0.
double spriteCollision(double slotA, double xA, double yA, double slotB, double xB, double yB);
// The slot's image, upright, to a PNG (name ending in ".png") or BMP file. 1 or 0.
double saveSprite(double slot, const BasicString& path);
// The whole back buffer to a PNG or BMP file. 1 or 0.
double saveScreen(const BasicString& path);

// --- Primitives ----------------------------------------------------------------------------
void clearScreen();
// 0: blending off; below 0: alpha blending at -mode; above 0: additive at mode (at most 1).
void setAlphaMode(double mode);
void drawPoint(double x, double y, double colour);
void drawLine(double x1, double y1, double x2, double y2, double colour);
void drawRect(double x1, double y1, double x2, double y2, double colour);
// The colour number of a pixel of the back buffer, in whole-screen coordinates.
double getPixel(double x, double y);
// A polygon textured with a slot (-1 for none), built vertex by vertex.
void beginPolygon(double slot);
void addPolygonVertex(double x, double y, double textureX, double textureY, double colour);
// Draws the buffer as one triangle fan; drawing it again repeats the same polygon.
void endPolygon();

// --- Bitmap-font text ----------------------------------------------------------------------
// Font numbers are truncated and clamped to 0 .. 15.
void setFont(double index);
// Loads a font file into a font slot and selects it; a file that cannot be loaded leaves the
// built-in font there. 1 when the file loaded.
double loadFont(const BasicString& path, double index);
void drawText(const BasicString& text, double x, double y);
// The number in its text form (10 significant digits).
void drawNumber(double number, double x, double y);
// The current font's cell size.
void getFontSize(double& width, double& height);

// --- Background images ---------------------------------------------------------------------
// Loads a picture as the persistent background that every frame starts with, and draws it at
// once; on failure there is no background and the screen is cleared. 1 or 0.
double loadBackgroundImage(const BasicString& path);
// The current screen becomes the persistent background.
void grabBackgroundImage();

}  // namespace kestrum

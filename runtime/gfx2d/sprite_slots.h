// Sprite slots: filling a slot from an image file or from the screen, reading a slot's size
// and picture back. The slot tables are the renderer's; drawing and collisions are in
// sprite_drawing.h and sprite_collision.h.
// Needs: the renderer's tables and texture upload, image files.
#pragma once

#include <cstdint>

namespace kestrum {

class OpenGLVarizevu;

// A slot number from the game, checked: runtime error 7 outside 0 .. 65535.
int checkedSlot(double slot);

// Empties slot and loads an image file into it: keyColour's pixels become transparent, a
// normal map of the blue heights replaces the picture when normalMap is set, and font slots
// get no mipmaps and nearest filtering. False (the slot empty) when the file does not load.
bool loadSpriteFile(OpenGLVarizevu& renderer, int slot, const char* path, int32_t keyColour,
                    bool normalMap);

// Copies the screen rectangle (x, y, width, height), y from the top, into slot.
void grabScreenArea(OpenGLVarizevu& renderer, int slot, int x, int y, int width, int height);

}  // namespace kestrum

// OpenGLVarizevu: the one renderer. It owns the window's GL context, the windowed and full-
// screen display modes, the 2D viewport and default state every frame starts from, the frame
// limiter's clock fields, and the texture tables of the 2D subsystem (sprite slots with the
// fonts in the top 16, background images), which it empties and releases. It is a few
// megabytes of tables and is allocated on the heap once, by start-up; the 2D and 3D drawing
// above it read and fill the tables. Also here: the runtime clock currentTimeMs.
// Needs: the platform window, GL context and clock; the window placements; GL entry points.
#pragma once

#include <cstdint>

#include "platform/gl.h"
#include "renderer/gl_functions.h"

namespace kestrum {

namespace platform {
struct Window;
}

inline constexpr int kSpriteSlotCount = 65536;
inline constexpr int kFirstFontSlot = 65520;
inline constexpr int kBackgroundImageCount = 16;
inline constexpr int kBackgroundTileCount = 64 * 64;

// A background image: a grid of at most 64 x 64 tiles, tile index = column * 64 + row.
struct BackgroundImage {
  GLuint tileTextures[kBackgroundTileCount];
  int32_t tileTextureWidths[kBackgroundTileCount];
  int32_t tileTextureHeights[kBackgroundTileCount];
  int32_t tileImageWidths[kBackgroundTileCount];
  int32_t tileImageHeights[kBackgroundTileCount];
  int32_t columns;
  int32_t rows;
};

// What the binding cache last sent to GL.
struct SentBinding {
  bool valid;
  bool unit0Off;
  bool unit1Off;
  GLuint unit0Name;
  GLuint unit1Name;
};

// Where a viewport lands in GL's terms: GL counts rows from the bottom of the screen.
struct ViewportBox {
  int x;
  int y;
  int width;
  int height;
  int glBottom;
};

// The viewport for (x, y, width, height) from the top-left of a screen; a width or height of 0
// or less selects the screen's size, while x and y still apply.
ViewportBox viewportBoxFor(int screenWidth, int screenHeight, int x, int y, int width, int height);

// True when a GL_RENDERER text names a software rasterizer.
bool isSoftwareRenderer(const char* rendererName);

class OpenGLVarizevu {
 public:
  OpenGLVarizevu();
  virtual ~OpenGLVarizevu();
  OpenGLVarizevu(const OpenGLVarizevu&) = delete;
  OpenGLVarizevu& operator=(const OpenGLVarizevu&) = delete;

  // Makes the GL context of window current and sets up the default state. 0 or less for width
  // or height takes the window's size; colourBits 0 takes the desktop's. Returns 1, or 0 when
  // the system gives no GL context at all (the renderer is then unusable).
  int createContext(platform::Window* window, int width, int height, int colourBits,
                    int framesPerSecond);
  // Checks the renderer the context got and logs which kind it is; a software rasterizer
  // also gets a warning for the player.
  void setupPixelFormat();
  void applyViewport(int x, int y, int width, int height);
  int enterWindowed();
  int enterFullScreen();
  void setFrameRate(int framesPerSecond);
  double currentTimeMs() const;

  // Empties every sprite slot and every background image.
  void resetAllSlots();
  // The end of a frame: flush, swap, and clear colour and depth of the new back buffer.
  void swapBuffersAndClear();
  // The state every frame starts from: blending off, drawing alpha 1, white, full viewport.
  // (Background image 0 is drawn over it by the 2D subsystem.)
  void resetFrameState();

  // Empties a sprite slot: texture names deleted (while the context exists), sizes -1 and 0,
  // alpha mask freed.
  void clearSlot(int slot);
  // Empties a background image, deleting its tile textures.
  void freeBackground(int index);

  // Sprite slot textures: plain and mipmapped name per slot.
  GLuint textureNames[kSpriteSlotCount][2];
  // The current binding: slot on unit 0, slot on unit 1 (-1 none), mipmapped flag.
  int32_t boundSlot;
  int32_t boundSlotUnit1;
  int32_t boundMipmapped;
  // Texture sizes (powers of two, -1 while empty) and image sizes (0 while empty).
  int32_t textureWidths[kSpriteSlotCount];
  int32_t textureHeights[kSpriteSlotCount];
  int32_t imageWidths[kSpriteSlotCount];
  int32_t imageHeights[kSpriteSlotCount];
  // Scales every primitive's colour.
  float drawingAlpha;
  // Always null: every GL visual here is true colour, so no palette is ever realised.
  void* palette;
  // Lazily built collision masks, one byte per texel of the full texture (new[]).
  uint8_t* alphaMasks[kSpriteSlotCount];
  BackgroundImage backgrounds[kBackgroundImageCount];
  platform::Window* window;
  int32_t screenWidth;
  int32_t screenHeight;
  int32_t colourDepth;  // bits per pixel; 0 = the desktop's
  uint8_t fullScreen;
  // The viewport as last set.
  int32_t viewportX;
  int32_t viewportY;
  int32_t viewportWidth;
  int32_t viewportHeight;
  // Texture names are only deleted while this is set.
  uint8_t contextReady;
  // The frame limiter's slot and the clock's source.
  double nextFrameTime;  // ms on the runtime clock
  double frameInterval;  // ms
  double counterFrequency;
  int32_t counterAvailable;
  // The context lives with the platform window; this says whether it was made.
  uint8_t contextMade;
  // The entry points of extensions, null where absent.
  GLExtensionFunctions gl;

  // What bindSlot last sent to GL (texture_binding.h keeps it).
  SentBinding sentBinding;
};

// The runtime clock in ms: the renderer's once it exists, else the platform's counter.
double currentTimeMs();

// Appends text and "\r\n" to the error log; a null text is written as "null".
void writeErrorLog(const char* text);

// The screen size the game draws to: the renderer's once it exists, else the start-up setting.
struct ScreenSize {
  int width;
  int height;
};
ScreenSize screenSize();

// The frame interval for a frame rate: 1000 / rate ms, or 2.0 ms for a rate of 0 or less.
double frameIntervalForRate(int framesPerSecond);

}  // namespace kestrum

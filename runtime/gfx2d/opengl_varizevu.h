// OpenGLVarizevu: the one renderer. It owns the window's GL context, the windowed and full-
// screen display modes, the 2D viewport and default state every frame starts from, the frame
// limiter's clock fields, and the texture tables of the 2D subsystem (sprite slots with the
// fonts in the top 16, background images). It is a few megabytes of tables and is allocated
// on the heap once, by start-up. Also here: the BASIC commands that land on it (setScreen,
// isFullScreen, getScreenSize, setViewport, setFrameRate) and the runtime clock currentTimeMs.
// Needs: the platform window, GL context and clock; the frame's placement table.
#pragma once

#include <cstdint>

#include "platform/gl.h"

namespace kestrum {

namespace platform {
struct Window;
}

struct ImageRecord;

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

// The ARB entry points, fetched only when the extension string names their extension; null
// otherwise. Multitexturing counts as available when multiTexCoord2f is not null.
struct GLExtensionFunctions {
  PFNGLACTIVETEXTUREARBPROC activeTexture;
  PFNGLMULTITEXCOORD2FARBPROC multiTexCoord2f;
  PFNGLCLIENTACTIVETEXTUREARBPROC clientActiveTexture;
  PFNGLGENBUFFERSARBPROC genBuffers;
  PFNGLBINDBUFFERARBPROC bindBuffer;
  PFNGLBUFFERDATAARBPROC bufferData;
  PFNGLDELETEBUFFERSARBPROC deleteBuffers;
  PFNGLMAPBUFFERARBPROC mapBuffer;
  PFNGLUNMAPBUFFERARBPROC unmapBuffer;
  PFNGLCREATEPROGRAMOBJECTARBPROC createProgramObject;
  PFNGLDELETEOBJECTARBPROC deleteObject;
  PFNGLCREATESHADEROBJECTARBPROC createShaderObject;
  PFNGLSHADERSOURCEARBPROC shaderSource;
  PFNGLCOMPILESHADERARBPROC compileShader;
  PFNGLGETOBJECTPARAMETERIVARBPROC getObjectParameteriv;
  PFNGLATTACHOBJECTARBPROC attachObject;
  PFNGLGETINFOLOGARBPROC getInfoLog;
  PFNGLLINKPROGRAMARBPROC linkProgram;
  PFNGLUSEPROGRAMOBJECTARBPROC useProgramObject;
  PFNGLGETUNIFORMLOCATIONARBPROC getUniformLocation;
  PFNGLUNIFORM1FARBPROC uniform1f;
  PFNGLUNIFORM1IARBPROC uniform1i;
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

// True when the space-separated extension list names extension as a whole word.
bool extensionListed(const char* extensions, const char* extension);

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

  // Empties every sprite slot: texture names deleted (while the context exists), sizes -1 and
  // 0, alpha masks freed (they are allocated with new[]); then frees all background images.
  void resetAllSlots();
  // The end of a frame: flush, swap, and clear colour and depth of the new back buffer.
  void swapBuffersAndClear();
  // The state every frame starts from: blending off, drawing alpha 1, white, background
  // image 0, full viewport.
  void resetFrameState();

  // Sprite slots (sprite_slots.cpp). Slot numbers must be 0 .. 65535 here; the commands check.
  // Makes textures from the rectangle (x, y, width, height) of image (0 reaches to its edge):
  // power-of-two size, bottom row first, colour bled into transparent texels unless nearest,
  // and a mipmapped texture when mipmappedName is given. False when the rectangle is empty.
  bool uploadTexture(ImageRecord& image, int x, int y, int width, int height, GLuint* plainName,
                     GLuint* mipmappedName, bool normalMap, bool nearest);
  bool loadSpriteFile(int slot, const char* path, int32_t keyColour, bool normalMap);
  void clearSlot(int slot);
  // With two slots the first goes to texture unit 1 and the second to unit 0; -1 for none.
  void bindSlot(int slotUnit0, int slotUnit1, bool mipmapped);
  // The 3D engine's form: texture names of its own, indexed by slot, on the same rule.
  void bindSlot(const GLuint* textureTable, int slotUnit0, int slotUnit1);
  void spriteSize(int slot, int* width, int* height) const;
  void grabScreenArea(int slot, int x, int y, int width, int height);
  bool spritesCollide(int slotA, int xA, int yA, int slotB, int xB, int yB);
  void drawSpriteAt(int slot, double x, double y);
  void drawSpriteStretched(int slot, double x, double y, double width, double height);
  void drawSpriteTransformed(int slot, double x, double y, double angle, double zoom);
  // p = (x, y, z) is the bottom centre of a quad facing the camera.
  void drawSpriteBillboard(int slot, double x, double y, double z, double scale);

  // Bitmap font text (bitmap_font.cpp): one quad batch per text, top-left at (x, y).
  void drawTextAt(int font, const char* text, double x, double y, double z);
  // Fills font slot font with the built-in 8 x 8 font.
  void installDefaultFont(int font);

  // Background images (backgrounds.cpp).
  bool loadBackground(int index, const char* path);
  void grabBackground(int index);
  void drawBackground(int index);
  void freeBackground(int index);

  // 1. Sprite slot textures: plain and mipmapped name per slot.
  GLuint textureNames[kSpriteSlotCount][2];
  // 2. Current binding: slot on unit 0, slot on unit 1 (-1 none), mipmapped flag.
  int32_t boundSlot;
  int32_t boundSlotUnit1;
  int32_t boundMipmapped;
  // 3. Texture sizes (powers of two, -1 while empty) and image sizes (0 while empty).
  int32_t textureWidths[kSpriteSlotCount];
  int32_t textureHeights[kSpriteSlotCount];
  int32_t imageWidths[kSpriteSlotCount];
  int32_t imageHeights[kSpriteSlotCount];
  // 4. Scales every primitive's colour.
  float drawingAlpha;
  // 5. Always null: every GL visual here is true colour, so no palette is ever realised.
  void* palette;
  // 6. Lazily built collision masks, one byte per texel of the full texture.
  uint8_t* alphaMasks[kSpriteSlotCount];
  // 7.
  BackgroundImage backgrounds[kBackgroundImageCount];
  // 8.
  platform::Window* window;
  int32_t screenWidth;
  int32_t screenHeight;
  int32_t colourDepth;  // bits per pixel; 0 = the desktop's
  // 9.
  uint8_t fullScreen;
  // 10.
  int32_t viewportX;
  int32_t viewportY;
  int32_t viewportWidth;
  int32_t viewportHeight;
  // 11. Texture names are only deleted while this is set.
  uint8_t contextReady;
  // 12. Frame limiter and clock.
  double nextFrameTime;  // ms on the runtime clock
  double frameInterval;  // ms
  double counterFrequency;
  int32_t counterAvailable;
  // 13. The context lives with the platform window; this says whether it was made.
  uint8_t contextMade;
  GLExtensionFunctions gl;

  // What bindSlot last sent to GL, so that binding the same textures again sends nothing: a
  // texture or unit switch ends the driver's batch of immediate-mode quads, and one sprite
  // after another of the same slot is the common case. Code that binds textures, switches
  // units or turns texturing on or off without bindSlot calls forgetTextureBinding().
  struct SentBinding {
    bool valid;
    bool unit0Off;
    bool unit1Off;
    GLuint unit0Name;
    GLuint unit1Name;
  };
  SentBinding sentBinding;
  void forgetTextureBinding() { sentBinding.valid = false; }

 private:
  void fetchExtensionFunctions();
};

// The runtime clock in ms: the renderer's once it exists, else the platform's counter.
double currentTimeMs();

// Appends text and "\r\n" to the error log; a null text is written as "null".
void writeErrorLog(const char* text);

// BASIC commands (numbers truncated toward zero).
double setScreen(double width, double height, double fullScreen);
double isFullScreen();
void getScreenSize(double& width, double& height);
void setViewport(double x, double y, double width, double height);
void setFrameRate(double framesPerSecond);

}  // namespace kestrum

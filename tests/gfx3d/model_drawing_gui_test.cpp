// Models drawn on a real GL context and read back: frames and blends landing where
// worldToScreen says, the GL state every draw hands back, the buffer objects (a refused
// mapping, a missing map function, a rebuilt part), textures (an offset shifting a checker by
// one texel, vertex colours, a two-texture multi-part model), models placed by the whole
// transform stack, lit at any scale and blend, and the slot checks. Each test runs twice: with
// the driver's extensions, and with multitexturing hidden by the driver, where the runtime
// draws from client arrays with one texture unit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/basic_string.h"
#include "engine/engine_state.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx3d/gfx3d_commands.h"
#include "gfx3d/gfx3d_gui_support.h"
#include "gfx3d/scene_models_support.h"
#include "gfx3d/varizevu3d.h"
#include "gfx3d/vertex_buffers.h"
#include "models/mesh_normals.h"
#include "models/model_slots.h"
#include "models/models_commands.h"
#include "renderer/opengl_varizevu.h"
#include "support/game_child.h"
#include "support/pictures.h"
#include "support/whole_files.h"

namespace kestrum {
namespace {

using namespace kestrum::testing;

constexpr int kModel = 5;
constexpr int kWhite = 0xFFFFFF;
constexpr int kRed = 0x0000FF;
constexpr int kGreen = 0x00FF00;
constexpr int kBlue = 0xFF0000;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The camera of every test: 60 degrees, at z = 100 looking at the origin.
void startScene() {
  startEngine3D();
  begin3D(1, 1000, 60);
  setCamera(0, 0, 100, 0, 0, 0);
  freshFrame();
}

void requireDrawingPath() {
  bool buffers = hasBufferObjects(engine.renderer->gl);
  require(buffers != multitextureHidden(), multitextureHidden()
                                               ? "no buffer objects without multitexturing"
                                               : "the driver's buffer objects are used");
}

// The lit pixels (of the screen, or of its left or right half) cover the rectangle between two
// world corners in the plane z = 0, to a pixel.
enum class Half { kWhole, kLeft, kRight };
void requireLitRectangle(double left, double bottom, double right, double top,
                         const std::string& what, Half half = Half::kWhole) {
  LitBox box = half == Half::kWhole  ? litBox(0, 0, 1024, 768)
               : half == Half::kLeft ? litBox(0, 0, 512, 768)
                                     : litBox(512, 0, 512, 768);
  Projected low = project(left, bottom, 0);
  Projected high = project(right, top, 0);
  bool fits = !box.empty() && std::fabs(box.left - low.x) <= 1 &&
              std::fabs(box.right - high.x) <= 1 && std::fabs(box.top - high.y) <= 1 &&
              std::fabs(box.bottom - low.y) <= 1;
  require(fits, what + ": lit " + box.text() + ", expected x " + std::to_string(low.x) + " .. " +
                    std::to_string(high.x) + ", y " + std::to_string(high.y) + " .. " +
                    std::to_string(low.y));
}

// --- Frames and blends ---------------------------------------------------------------------

// Frame k of the walker is a square of side 2 at x = 4k - 22.
double walkerX(double frame) { return 4 * frame - 22; }

void putWalker() {
  std::vector<ModelFrame> frames;
  for (int k = 0; k < 12; ++k) frames.push_back(square(static_cast<float>(walkerX(k)), 0, 0, 1));
  putModel(kModel, frames);
}

void framesAndBlends() {
  startScene();
  requireDrawingPath();
  putWalker();
  const struct {
    const char* name;
    double from, to, blend, loop;
    double drawn;  // the frame position the square is drawn at
  } cases[] = {
      {"frame 3", 3, 4, 0, 0, 3},
      {"75 % of frame 3, 25 % of frame 4", 3, 4, 0.25, 0, 3.25},
      {"frame 0 from the static buffer", 0, 0, 0, 0, 0},
      {"loop 0 to 10 at 0.55", 0, 10, 0.55, 1, 5.5},
      {"loop 0 to 10 at 1.5", 0, 10, 1.5, 1, 5},
      {"loop backwards, 10 to 0 at 0.25", 10, 0, 0.25, 1, 7.5},
      {"negative frames", -4, -9, 0, 0, 0},
      {"frames past the model", 30, 31, 0.5, 0, 11},
      {"frame and blend not a number", kNaN, 2, kNaN, 1, 0},
      {"a blend past 1 carries on", 1, 2, 2, 0, 3},
  };
  for (const auto& c : cases) {
    freshFrame();
    drawModel(kModel, c.from, c.to, c.blend, c.loop);
    double x = walkerX(c.drawn);
    requireLitRectangle(x - 1, -1, x + 1, 1, c.name);
  }
  freshFrame();
  drawModelFrame(kModel, 7);
  requireLitRectangle(walkerX(7) - 1, -1, walkerX(7) + 1, 1, "drawModelFrame");
  require(engine.renderer->gl.genBuffers == nullptr || modelSlot(kModel).parts[0].bufferA != 0,
          "frame 0 kept in the static buffer");
}

TEST(ModelDrawingGui, FramesAndBlendsLandWhereWorldToScreenSays) {
  EXPECT_EXIT(runGame("3D", framesAndBlends), ::testing::ExitedWithCode(0), "");
}

TEST(ModelDrawingGui, FramesAndBlendsFromClientArrays) {
  EXPECT_EXIT(runGameWithoutMultitexture(framesAndBlends), ::testing::ExitedWithCode(0), "");
}

// --- The GL state handed back ----------------------------------------------------------------

GLint environmentMode() {
  GLint mode = -1;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  return mode;
}

void stateHandedBack() {
  startScene();
  requireDrawingPath();
  loadSolidSprite("grey.bmp", 1, 0x808080);
  loadSolidSprite("white.bmp", 2, 0xFFFFFF);
  loadSolidSprite("blue.bmp", 3, kBlue);
  std::vector<ModelFrame> frames = {square(0, 0, 0, 10, 1, kRed), square(5, 0, 0, 10, 1, kRed)};
  putModel(kModel, frames);
  const GLExtensionFunctions& gl = engine.renderer->gl;
  bool twoUnits = !multitextureHidden();
  setModelTextures(1, 2);
  setSphereMapping(1);
  setHeadlight(0, kWhite);
  setTextureOffset(0.25, 0);
  pushTransform();
  setScale(2, 2, 2);
  Matrix4d before = glMatrix(GL_MODELVIEW_MATRIX);
  int depth = modelViewDepth();
  drawModel(kModel, 0, 1, 0.5, 0);
  require(!litBox(0, 0, 1024, 768).empty(), "the model is drawn");

  if (twoUnits) {
    require(integerState(GL_ACTIVE_TEXTURE_ARB) == GL_TEXTURE0_ARB, "unit 0 active");
    require(integerState(GL_CLIENT_ACTIVE_TEXTURE_ARB) == GL_TEXTURE0_ARB,
            "unit 0 active for the client arrays");
    require(integerState(GL_ARRAY_BUFFER_BINDING_ARB) == 0, "no buffer bound");
    gl.clientActiveTexture(GL_TEXTURE1_ARB);
    bool unit1Array = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
    gl.clientActiveTexture(GL_TEXTURE0_ARB);
    require(!unit1Array, "unit 1's coordinate array off");
    gl.activeTexture(GL_TEXTURE1_ARB);
    GLint environment1 = environmentMode();
    gl.activeTexture(GL_TEXTURE0_ARB);
    require(environment1 == GL_MODULATE, "unit 1 modulates");
  }
  require(environmentMode() == GL_MODULATE, "unit 0 modulates");
  for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY})
    require(!glIsEnabled(array), "client arrays off");
  require(!glIsEnabled(GL_TEXTURE_GEN_S) && !glIsEnabled(GL_TEXTURE_GEN_T),
          "no texture coordinate generation");
  require(!glIsEnabled(GL_NORMALIZE), "no renormalisation");
  require(matrixDistance(glMatrix(GL_MODELVIEW_MATRIX), before) == 0 && modelViewDepth() == depth,
          "the model-view matrix and its stack as they were");
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  require(colour[0] == 1 && colour[1] == 1 && colour[2] == 1 && colour[3] == 1,
          "the drawing alpha's colour");
  require(engine.renderer->boundSlot == 1 && engine.renderer->boundSlotUnit1 == 2,
          "the game's textures still bound");

  // The same after draws through the special light's effects (cel shading, bump mapping).
  if (twoUnits) {
    for (int kind : {-2, -1}) {
      setLight(kind, 0, 0, 0, 100, 0, 0, 0, 1);
      drawModel(kModel, 0, 1, 0.5, 0);
      setLight(kind, 0, 0, 0, 100, 0, 0, 0, 0);
      require(integerState(GL_ARRAY_BUFFER_BINDING_ARB) == 0 && !glIsEnabled(GL_VERTEX_ARRAY),
              "no buffer bound and no vertex array after the special light's effects");
    }
  }
  popTransform();

  // The next 2D sprite lands on unit 0 alone, untinted by the model's textures.
  leave3D();
  freshFrame();
  drawSprite(3, 100, 100);
  require(pixelAt(104, 104) == kBlue, "a sprite after the model: " + hex(pixelAt(104, 104)));
}

TEST(ModelDrawingGui, EveryDrawHandsTheGLStateBack) {
  EXPECT_EXIT(runGame("3D", stateHandedBack), ::testing::ExitedWithCode(0), "");
}

TEST(ModelDrawingGui, EveryDrawHandsTheGLStateBackWithoutMultitexturing) {
  EXPECT_EXIT(runGameWithoutMultitexture(stateHandedBack), ::testing::ExitedWithCode(0), "");
}

// --- Buffer objects ---------------------------------------------------------------------------

PFNGLMAPBUFFERARBPROC realMap = nullptr;
PFNGLUNMAPBUFFERARBPROC realUnmap = nullptr;

void* APIENTRY refuseToMap(GLenum, GLenum) { return nullptr; }
GLboolean APIENTRY loseTheContents(GLenum target) {
  realUnmap(target);
  return GL_FALSE;
}

void bufferObjects() {
  startScene();
  requireDrawingPath();
  putWalker();
  MeshObjectX& part = modelSlot(kModel).parts[0];
  GLExtensionFunctions& gl = engine.renderer->gl;
  drawModelFrame(kModel, 0);
  require(part.bufferA != 0 && part.bufferB == 0, "frame 0 as stored: the static buffer only");
  drawModel(kModel, 2, 3, 0.5, 0);
  require(part.bufferB != 0, "a blend: the streamed buffer");

  realMap = gl.mapBuffer;
  realUnmap = gl.unmapBuffer;
  const struct {
    const char* name;
    PFNGLMAPBUFFERARBPROC map;
    PFNGLUNMAPBUFFERARBPROC unmap;
  } drivers[] = {
      {"mapped", realMap, realUnmap},
      {"a mapping refused", refuseToMap, realUnmap},
      {"no map function", nullptr, nullptr},
      {"the contents lost at unmapping", realMap, loseTheContents},
  };
  // Frames of unequal length through the one streamed buffer: frame 1 holds two squares,
  // frame 2 one, so the buffer grows and shrinks; blending 1 into 2 moves only the first.
  putModel(kModel + 1,
           {square(0, 0, 0, 1), square(-10, 0, 0, 1) + square(10, 0, 0, 1), square(-6, 0, 0, 1)});
  for (const auto& driver : drivers) {
    gl.mapBuffer = driver.map;
    gl.unmapBuffer = driver.unmap;
    std::string name = driver.name;
    for (double blend : {0.25, 0.75}) {
      freshFrame();
      drawModel(kModel, 4, 5, blend, 0);
      double x = walkerX(4 + blend);
      requireLitRectangle(x - 1, -1, x + 1, 1, name + ", blend " + std::to_string(blend));
    }
    freshFrame();
    drawModelFrame(kModel + 1, 2);
    requireLitRectangle(-7, -1, -5, 1, name + ", one square", Half::kLeft);
    freshFrame();
    drawModelFrame(kModel + 1, 1);
    requireLitRectangle(-11, -1, -9, 1, name + ", two squares", Half::kLeft);
    requireLitRectangle(9, -1, 11, 1, name + ", two squares", Half::kRight);
    freshFrame();
    drawModel(kModel + 1, 1, 2, 0.5, 0);
    requireLitRectangle(-9, -1, -7, 1, name + ", blended into the shorter frame", Half::kLeft);
    requireLitRectangle(9, -1, 11, 1, name + ", beyond the shorter frame", Half::kRight);
  }
  gl.mapBuffer = realMap;
  gl.unmapBuffer = realUnmap;
}

TEST(ModelDrawingGui, TheStreamedBufferSurvivesADriverThatWillNotMap) {
  EXPECT_EXIT(runGame("3D", bufferObjects), ::testing::ExitedWithCode(0), "");
}

void rebuiltPart() {
  startScene();
  requireDrawingPath();
  // Stored normals toward the camera; the normals computed from the winding point away.
  putModel(kModel, {square(0, 0, 0, 10, 1)});
  MeshObjectX& part = modelSlot(kModel).parts[0];
  part.normalsValid = 0;
  setHeadlight(0, 0x808080);
  drawModelFrame(kModel, 0);
  Projected centre = project(0, 0, 0);
  int32_t facing = pixelAt(centre.column(), centre.row());
  require(closeColours(facing, 0xB2B2B2, 2), "lit from the front: " + hex(facing));
  require(computeNormals(part, true, false, false), "the normals are computed");
  freshFrame();
  drawModelFrame(kModel, 0);
  int32_t away = pixelAt(centre.column(), centre.row());
  require(closeColours(away, 0x333333, 2), "the new normals, not the stored buffer: " + hex(away));
}

TEST(ModelDrawingGui, ARebuiltPartDropsItsStaticBuffer) {
  EXPECT_EXIT(runGame("3D", rebuiltPart), ::testing::ExitedWithCode(0), "");
}

// --- Textures -------------------------------------------------------------------------------

// An 8 x 8 checker of red and blue texels, red at the lower left.
void loadChecker(double slot) {
  Picture checker = filledPicture(8, 8, kRed);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Picture rows run from the top; the texture's row 0 is the picture's bottom row.
      if ((x + (7 - y)) % 2 == 1) checker.set(x, y, kBlue);
    }
  }
  std::string path = scratchPath("checker.bmp");
  writeBmp(path, checker);
  require(loadSprite(BasicString(path.c_str()), slot) == 1.0, "the checker loads");
}

// Which colour dominates the pixel at the centre of texel (column, row) of a square of side 32
// around the origin.
int texelColour(int column, int row) {
  Projected p = project(-16 + 4 * (column + 0.5), -16 + 4 * (row + 0.5), 0);
  Channels c = channelsOf(pixelAt(p.column(), p.row()));
  if (c.red > 200 && c.blue < 55) return kRed;
  if (c.blue > 200 && c.red < 55) return kBlue;
  return -1;
}

void textures() {
  startScene();
  requireDrawingPath();
  loadChecker(1);
  putModel(kModel, {square(0, 0, 0, 16)});
  setModelTextures(1, -1);
  const struct {
    const char* name;
    double u, v;
    int shift;  // texels the picture moves by, along x and y together
  } offsets[] = {{"no offset", 0, 0, 0},
                 {"one texel along u", 0.125, 0, 1},
                 {"one texel along v", 0, 0.125, 1},
                 {"two texels", 0.125, 0.125, 2}};
  for (const auto& offset : offsets) {
    freshFrame();
    setTextureOffset(offset.u, offset.v);
    drawModelFrame(kModel, 0);
    for (int row = 1; row < 7; ++row) {
      for (int column = 1; column < 7; ++column) {
        int expected = (column + row + offset.shift) % 2 == 0 ? kRed : kBlue;
        require(texelColour(column, row) == expected, std::string(offset.name) + ": texel " +
                                                          std::to_string(column) + ", " +
                                                          std::to_string(row));
      }
    }
  }
  setTextureOffset(0, 0);

  // Vertex colours, untextured.
  setModelTextures(-1, -1);
  ModelFrame two = square(-10, 0, 0, 4, 1, kRed);
  for (const ModelVertex& vertex : square(10, 0, 0, 4, 1, kGreen)) two.push_back(vertex);
  putModel(kModel, {two});
  freshFrame();
  drawModelFrame(kModel, 0);
  Projected left = project(-10, 0, 0);
  Projected right = project(10, 0, 0);
  require(
      pixelAt(left.column(), left.row()) == kRed && pixelAt(right.column(), right.row()) == kGreen,
      "vertex colours: " + hex(pixelAt(left.column(), left.row())) + ", " +
          hex(pixelAt(right.column(), right.row())));

  // A multi-part model with two textures of its own: yellow times cyan is green where both
  // units exist; with one unit only the part's first texture (yellow) is drawn.
  writeBmp(scratchPath("yellow.bmp"), filledPicture(8, 8, 0x00FFFF));
  writeBmp(scratchPath("cyan.bmp"), filledPicture(8, 8, 0xFFFF00));
  writeBytes(scratchPath("plate.ddda"),
             "DDDA 1.0\n4 0 0 1 0 1 1 0 1\n1\n255 255 255 4 0 0 1 1 2 2 3 3\n"
             "1\n4 -10 -10 0 10 -10 0 10 10 0 -10 10 0\n");
  writeBytes(scratchPath("plate.ddw"),
             ";DDW\n[textures]\ncount=2\n1=yellow.bmp\n2=cyan.bmp\n"
             "[objects]\ncount=1\n1=plate.ddda\n1ta=1\n1tb=2\n");
  std::string description = scratchPath("plate.ddw");
  require(loadModel(BasicString(description.c_str()), kModel + 1) == 1.0, "the description loads");
  setModelTextures(3, -1);
  freshFrame();
  drawModelFrame(kModel + 1, 0);
  Projected centre = project(0, 0, 0);
  int32_t plate = pixelAt(centre.column(), centre.row());
  int32_t expected = multitextureHidden() ? 0x00FFFF : kGreen;
  require(plate == expected, "two textures: " + hex(plate) + ", expected " + hex(expected));
  require(engine.renderer->boundSlot == 3 && engine.renderer->boundSlotUnit1 == -1,
          "the game's binding back after the model's own textures");
}

TEST(ModelDrawingGui, TextureOffsetVertexColoursAndTwoTextures) {
  EXPECT_EXIT(runGame("3D", textures), ::testing::ExitedWithCode(0), "");
}

TEST(ModelDrawingGui, TextureOffsetVertexColoursAndTwoTexturesWithoutMultitexturing) {
  EXPECT_EXIT(runGameWithoutMultitexture(textures), ::testing::ExitedWithCode(0), "");
}

// --- Placement and normals ----------------------------------------------------------------

void placementAndNormals() {
  startScene();
  requireDrawingPath();
  putModel(kModel, {square(0, 0, 0, 2)});

  // Level 0 alone would put it far off screen; level 1 brings it back.
  setPosition(1000, 0, 0);
  pushTransform();
  setPosition(-1000, 5, 0);
  drawModelFrame(kModel, 0);
  requireLitRectangle(-2, 3, 2, 7, "placed by a higher level");
  popTransform();
  freshFrame();
  drawModelFrame(kModel, 0);
  require(litBox(0, 0, 1024, 768).empty(), "off screen: nothing drawn");
  setPosition(0, 0, 0);

  // begin3D puts the camera back at the origin looking down -z: the view test follows the
  // camera GL draws with, not the eye of the last setCamera (here far off, looking away).
  setCamera(500, 0, 100, 600, 0, 100);
  begin3D(1, 1000, 60);
  freshFrame();
  setPosition(0, 0, -50);
  drawModelFrame(kModel, 0);
  require(!litBox(0, 0, 1024, 768).empty(), "drawn through the camera of begin3D");
  setCamera(0, 0, 100, 0, 0, 0);
  setPosition(0, 0, 0);

  // Lit from the front by a grey headlight at every scale: 0.2 ambient + 0.5 diffuse.
  setHeadlight(0, 0x808080);
  Projected centre = project(0, 0, 0);
  for (double scale : {1.0, 0.5, 4.0}) {
    freshFrame();
    pushTransform();
    setScale(scale, scale, scale);
    drawModelFrame(kModel, 0);
    popTransform();
    int32_t lit = pixelAt(centre.column(), centre.row());
    require(closeColours(lit, 0xB2B2B2, 2), "scale " + std::to_string(scale) + ": " + hex(lit));
  }
  // Half way between a normal toward the camera and one across the view: lit by cos 45.
  ModelFrame across = square(0, 0, 0, 2);
  for (ModelVertex& vertex : across) {
    vertex.nx = 1;
    vertex.nz = 0;
  }
  putModel(kModel, {square(0, 0, 0, 2), across});
  freshFrame();
  drawModel(kModel, 0, 1, 0.5, 0);
  int32_t blended = pixelAt(centre.column(), centre.row());
  int expected = static_cast<int>(std::lround((0.2 + 128.0 / 255 * std::sqrt(0.5)) * 255));
  require(closeColours(blended, expected * 0x010101, 2), "a blended normal: " + hex(blended));
}

TEST(ModelDrawingGui, ModelsArePlacedByTheWholeStackAndLitAtAnyScale) {
  EXPECT_EXIT(runGame("3D", placementAndNormals), ::testing::ExitedWithCode(0), "");
}

TEST(ModelDrawingGui, ModelSlotsAreChecked) {
  const struct {
    const char* name;
    void (*body)();
    int code;
  } cases[] = {
      {"drawModel 4096", [] { drawModel(4096, 0, 0, 0, 0); }, 7},
      {"drawModelFrame -1", [] { drawModelFrame(-1, 0); }, 7},
      {"collideRay 1e12", [] { collideRay(1e12, 0, 0, 0, 0, 0, 0, 1); }, 7},
      {"an empty slot draws nothing",
       [] {
         startScene();
         drawModel(4095, 0, 0, 0, 0);
         require(litBox(0, 0, 1024, 768).empty(), "nothing drawn");
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(runGame("3D", c.body), ::testing::ExitedWithCode(c.code), "");
  }
}

}  // namespace
}  // namespace kestrum

// Stencil shadows read back under Xvfb: a cube over a floor lit by a point light darkens to half
// brightness the floor pixels its shadow covers and no others, under every cull mode the game
// may have chosen and however the cube is placed (its origin far away, scaled, turned, mirrored,
// wound the other way, blended between frames); its own lit faces stay lit; a caster out of
// view still shadows what is in view; the stencil is 0 afterwards. The pass: closing one that
// was never opened changes nothing, opening clears a stencil left with anything, closing keeps
// the game's alpha mode and begin3D keeps the game's viewport, and the darkening covers a
// screen larger than any fixed rectangle. Without multitexturing the pass opens and closes and
// nothing is shadowed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx3d/gfx3d_commands.h"
#include "gfx3d/gfx3d_gui_support.h"
#include "gfx3d/scene_models_support.h"
#include "gfx3d/varizevu3d.h"
#include "gfx3d/view_cone.h"
#include "models/model_slots.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/renderer_commands.h"
#include "support/game_child.h"
#include "support/pictures.h"

namespace kestrum {
namespace {

using namespace kestrum::testing;

constexpr int kFloor = 20;
constexpr int kCaster = 21;
constexpr int kWhite = 0xFFFFFF;
constexpr int kGrey = 0xC8C8C8;
constexpr double kLightY = 100;

// --- The scene -------------------------------------------------------------------------------

ModelVertex at(float x, float y, float z, uint32_t colour) {
  ModelVertex vertex;
  vertex.x = x;
  vertex.y = y;
  vertex.z = z;
  vertex.colour = colour;
  return vertex;
}

// A floor in the plane y = 0, seen from either side.
ModelFrame floorOf(float half) {
  ModelVertex a = at(-half, 0, -half, kGrey), b = at(half, 0, -half, kGrey);
  ModelVertex c = at(half, 0, half, kGrey), d = at(-half, 0, half, kGrey);
  return {a, b, c, a, c, d, a, c, b, a, d, c};
}

// A cube of side 2 * half around (x, y, z), its outside clockwise (or counter-clockwise).
ModelFrame cubeOf(float x, float y, float z, float half, bool clockwise = true) {
  static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                  {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  ModelFrame frame;
  for (const auto& face : faces) {
    int order[6] = {face[0], face[1], face[2], face[0], face[2], face[3]};
    if (clockwise) {
      std::swap(order[1], order[2]);
      std::swap(order[4], order[5]);
    }
    for (int index : order) {
      frame.push_back(at(x + ((index & 4) ? half : -half), y + ((index & 2) ? half : -half),
                         z + ((index & 1) ? half : -half), kWhite));
    }
  }
  return frame;
}

// 3D over the whole screen, looking down at the floor from the front.
void startView() {
  begin3D(1, 1000, 60);
  setCamera(0, 80, 120, 0, 0, 0);
}

void openPass(double x, double y, double z) { setLight(-3, 0, x, y, z, 0, 0, 0, 1); }
void closePass() { setLight(-3, 0, 0, 0, 0, 0, 0, 0, 0); }

// Where a floor point lands on the screen, found while 3D is on.
struct FloorSample {
  double x, z;
  int column, row;
};
std::vector<FloorSample> floorSamples(double step, double reach) {
  std::vector<FloorSample> samples;
  for (double x = -reach; x <= reach; x += step) {
    for (double z = -reach; z <= reach; z += step) {
      Projected p = project(x, 0, z);
      samples.push_back({x, z, p.column(), p.row()});
    }
  }
  return samples;
}

// --- Reading the shadow back ---------------------------------------------------------------

// Which pixels a pass darkened: every pixel must be as it was or at half brightness (c * 128 /
// 255, within 1); the mask holds 1 for the halved ones.
std::vector<uint8_t> darkenedPixels(const Picture& before, const Picture& after) {
  std::vector<uint8_t> mask(static_cast<size_t>(before.width) * before.height, 0);
  for (int y = 0; y < before.height; ++y) {
    for (int x = 0; x < before.width; ++x) {
      Channels was = channelsOf(before.colourAt(x, y));
      Channels now = channelsOf(after.colourAt(x, y));
      if (was.red == now.red && was.green == now.green && was.blue == now.blue) continue;
      auto halved = [](int from, int to) { return std::abs(from * 128 / 255.0 - to) <= 1.0; };
      require(
          halved(was.red, now.red) && halved(was.green, now.green) && halved(was.blue, now.blue),
          "pixel " + std::to_string(x) + ", " + std::to_string(y) + " went from " +
              hex(before.colourAt(x, y)) + " to " + hex(after.colourAt(x, y)));
      mask[static_cast<size_t>(y) * before.width + x] = 1;
    }
  }
  return mask;
}

size_t countOf(const std::vector<uint8_t>& mask) {
  size_t count = 0;
  for (uint8_t m : mask) count += m;
  return count;
}

size_t differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t count = 0;
  for (size_t i = 0; i < a.size(); ++i) count += a[i] != b[i];
  return count;
}

void requireStencilCleared() {
  std::vector<uint8_t> stencil(1024 * 768, 1);
  glReadPixels(0, 0, 1024, 768, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
  require(countOf(stencil) == 0, "the stencil is 0 everywhere after the pass");
}

// The floor lit (the caster itself not drawn unless asked), then the caster drawn into a pass
// with the light at (0, 100, 0) by draw; the darkened pixels.
std::vector<uint8_t> shadowOf(void (*draw)(), bool drawCasterToo = false) {
  freshFrame();
  startView();
  drawModelFrame(kFloor, 0);
  if (drawCasterToo) drawModelFrame(kCaster, 0);
  Picture before = readBackBuffer(0, 0, 1024, 768);
  openPass(0, kLightY, 0);
  draw();
  closePass();
  std::vector<uint8_t> mask = darkenedPixels(before, readBackBuffer(0, 0, 1024, 768));
  requireStencilCleared();
  return mask;
}

// The cube of side 20 whose top is at y = 30 throws a square of half side 10 * 100 / 70 onto
// the floor. Floor points well inside or outside it are checked on the screen.
constexpr double kShadowHalf = 10.0 * kLightY / (kLightY - 30.0);

void requireSquareShadow(const std::vector<uint8_t>& mask, const std::vector<FloorSample>& samples,
                         const std::string& what) {
  int inside = 0;
  for (const FloorSample& s : samples) {
    double edge = std::max(std::fabs(s.x), std::fabs(s.z));
    if (std::fabs(edge - kShadowHalf) < 1.5) continue;  // too near the edge to call
    bool shadowed = mask[static_cast<size_t>(s.row) * 1024 + s.column] != 0;
    bool expected = edge < kShadowHalf;
    inside += expected;
    require(shadowed == expected, what + ": the floor at " + std::to_string(s.x) + ", " +
                                      std::to_string(s.z) +
                                      (expected ? " is not shadowed" : " is shadowed"));
  }
  require(inside >= 20, what + ": enough samples inside the shadow");
}

void putScene() {
  putModel(kFloor, {floorOf(60)});
  putModel(kCaster, {cubeOf(0, 20, 0, 10)});
}

void drawCaster() { drawModelFrame(kCaster, 0); }

// --- Cull modes ------------------------------------------------------------------------------

void shadowsUnderEveryCullMode() {
  startEngine3D();
  putScene();
  startView();
  const std::vector<FloorSample> samples = floorSamples(2.5, 40);
  std::vector<uint8_t> first;
  for (int mode : {0, 1, -1}) {
    std::string what = "cull mode " + std::to_string(mode);
    freshFrame();
    startView();
    drawModelFrame(kFloor, 0);
    Picture before = readBackBuffer(0, 0, 1024, 768);
    setCulling(mode);
    openPass(0, kLightY, 0);
    drawCaster();
    require(engine.engine3D->cullMode == mode, what + ": the game's cull mode is back");
    closePass();
    std::vector<uint8_t> mask = darkenedPixels(before, readBackBuffer(0, 0, 1024, 768));
    requireStencilCleared();
    requireSquareShadow(mask, samples, what);
    if (first.empty()) {
      first = mask;
    } else {
      require(mask == first, what + ": the same pixels as under cull mode 0");
    }
  }
}

TEST(ShadowsGui, ACubeShadowsTheFloorUnderEveryCullMode) {
  EXPECT_EXIT(runGame("3D", shadowsUnderEveryCullMode), ::testing::ExitedWithCode(0), "");
}

// --- Placements ------------------------------------------------------------------------------

constexpr int kPlaced = 22;

void shadowsWhereverTheOriginLies() {
  startEngine3D();
  putScene();
  startView();
  const std::vector<FloorSample> samples = floorSamples(2.5, 40);
  const std::vector<uint8_t> reference = shadowOf(drawCaster);
  requireSquareShadow(reference, samples, "the plain cube");
  const struct {
    const char* name;
    std::vector<ModelFrame> frames;
    void (*draw)();
  } cases[] = {
      {"its origin 200 away",
       {cubeOf(-200, 0, 0, 10)},
       [] {
         setPosition(200, 20, 0);
         drawModelFrame(kPlaced, 0);
       }},
      {"a unit cube scaled by 10",
       {cubeOf(0, 0, 0, 1)},
       [] {
         setPosition(0, 20, 0);
         setScale(10, 10, 10);
         drawModelFrame(kPlaced, 0);
       }},
      {"turned a quarter about y on a level of its own",
       {cubeOf(0, 0, 0, 10)},
       [] {
         pushTransform();
         setPosition(0, 20, 0);
         addRotation(90, 0, 1, 0);
         drawModelFrame(kPlaced, 0);
         popTransform();
       }},
      {"mirrored",
       {cubeOf(0, 0, 0, 10)},
       [] {
         setPosition(0, 20, 0);
         setScale(-1, 1, 1);
         drawModelFrame(kPlaced, 0);
       }},
      {"wound counter-clockwise",
       {cubeOf(0, 20, 0, 10, false)},
       [] { drawModelFrame(kPlaced, 0); }},
      {"frame 0 of two at blend 0",
       {cubeOf(0, 20, 0, 10), cubeOf(30, 20, 0, 10)},
       [] { drawModel(kPlaced, 0, 1, 0, 0); }},
      {"half way between two frames",
       {cubeOf(-16, 20, 0, 10), cubeOf(16, 20, 0, 10)},
       [] { drawModel(kPlaced, 0, 1, 0.5, 0); }},
  };
  for (const auto& c : cases) {
    putModel(kPlaced, c.frames);
    std::vector<uint8_t> mask = shadowOf(c.draw);
    size_t apart = differences(mask, reference);
    require(apart * 200 <= countOf(reference),
            std::string(c.name) + ": " + std::to_string(apart) + " pixels differ from the " +
                std::to_string(countOf(reference)) + " of the plain cube's shadow");
  }
}

TEST(ShadowsGui, TheShadowIsTheSameHoweverTheCasterIsPlaced) {
  EXPECT_EXIT(runGame("3D", shadowsWhereverTheOriginLies), ::testing::ExitedWithCode(0), "");
}

// --- The caster itself, and a caster out of view ---------------------------------------------

void casterKeepsItsLitTop() {
  startEngine3D();
  putScene();
  startView();
  Projected top = project(0, 30, 0);
  Projected front = project(0, 20, 10);
  std::vector<uint8_t> mask = shadowOf(drawCaster, true);
  for (int dy = -6; dy <= 6; dy += 3) {
    for (int dx = -20; dx <= 20; dx += 5) {
      require(mask[static_cast<size_t>(top.row() + dy) * 1024 + top.column() + dx] == 0,
              "the top, facing the light, is not shadowed");
      require(mask[static_cast<size_t>(front.row() + dy) * 1024 + front.column() + dx] == 1,
              "the front, turned from the light, is shadowed");
    }
  }
}

TEST(ShadowsGui, TheCastersLitFacesStayLitAndItsOthersAreShadowed) {
  EXPECT_EXIT(runGame("3D", casterKeepsItsLitTop), ::testing::ExitedWithCode(0), "");
}

// A ball with normals of its own that are not final, as a text model file leaves them: casting
// a shadow does not recompute them, so it is lit the same before and after.
Picture litBall() {
  freshFrame();
  startView();
  setHeadlight(0, 0xFFFFFF);
  drawModelFrame(kCaster, 0);
  return readBackBuffer(0, 0, 1024, 768);
}

void casterIsLitTheSameAfterCasting() {
  startEngine3D();
  putModel(kCaster, {ball(0, 20, 0, 15, 12)}, 0.25f);
  modelSlot(kCaster).parts[0].normalsValid = 0;
  Picture before = litBall();
  openPass(0, kLightY, 0);
  drawCaster();
  closePass();
  require(comparePictures(litBall(), before).same(), "the ball is lit as before");
}

TEST(ShadowsGui, CastingAShadowLeavesTheCastersNormals) {
  EXPECT_EXIT(runGame("3D", casterIsLitTheSameAfterCasting), ::testing::ExitedWithCode(0), "");
}

void casterOutOfViewShadowsIntoIt() {
  startEngine3D();
  // Looking straight down from 200 above; the cube stands 420 to the side, far out of the
  // view, and a light beyond it throws its shadow back under the camera.
  putModel(kFloor, {floorOf(600)}, 10.0f);
  putModel(kCaster, {cubeOf(420, 50, 0, 10)});
  freshFrame();
  begin3D(1, 1000, 60);
  setCameraUp(0, 0, -1);
  setCamera(0, 200, 0, 0, 0, 0);
  const MeshFrame& frame = modelSlot(kCaster).parts[0].frames[0];
  require(!sphereInViewCone(toDoubleMatrix(engine.engine3D->cameraMatrix), frame.centre,
                            frame.radius, engine.engine3D->cullTangent),
          "the caster is out of the view cone");
  Projected under = project(135, 0, 0);
  Projected clear = project(-100, 0, 0);
  drawModelFrame(kFloor, 0);
  Picture before = readBackBuffer(0, 0, 1024, 768);
  openPass(800, 140, 0);
  drawCaster();
  closePass();
  std::vector<uint8_t> mask = darkenedPixels(before, readBackBuffer(0, 0, 1024, 768));
  require(mask[static_cast<size_t>(under.row()) * 1024 + under.column()] == 1,
          "its shadow falls into the view");
  require(mask[static_cast<size_t>(clear.row()) * 1024 + clear.column()] == 0,
          "and only where it falls");
}

TEST(ShadowsGui, ACasterOutOfViewStillShadowsWhatIsInView) {
  EXPECT_EXIT(runGame("3D", casterOutOfViewShadowsIntoIt), ::testing::ExitedWithCode(0), "");
}

// --- The pass itself -------------------------------------------------------------------------

std::vector<GLint> viewport() {
  std::vector<GLint> box(4);
  glGetIntegerv(GL_VIEWPORT, box.data());
  return box;
}

void passOpensAndClosesCleanly() {
  startEngine3D();
  putScene();
  freshFrame();
  startView();
  drawModelFrame(kFloor, 0);

  // Closing what was never opened.
  Matrix4d projection = glMatrix(GL_PROJECTION_MATRIX);
  Matrix4d modelView = glMatrix(GL_MODELVIEW_MATRIX);
  std::vector<GLint> box = viewport();
  Picture scene = readBackBuffer(0, 0, 1024, 768);
  engine.engine3D->setShadowPass(0);
  closePass();
  require(matrixDistance(glMatrix(GL_PROJECTION_MATRIX), projection) == 0 &&
              matrixDistance(glMatrix(GL_MODELVIEW_MATRIX), modelView) == 0 && viewport() == box,
          "closing a pass never opened leaves the projection, the camera and the viewport");
  require(glIsEnabled(GL_DEPTH_TEST) && !glIsEnabled(GL_STENCIL_TEST) &&
              integerState(GL_COLOR_WRITEMASK) == GL_TRUE,
          "and the 3D state");
  require(comparePictures(readBackBuffer(0, 0, 1024, 768), scene).same(), "and the picture");

  // A stencil left full of ones before the pass: opening clears it, so nothing is darkened.
  glClearStencil(1);
  glClear(GL_STENCIL_BUFFER_BIT);
  glClearStencil(0);
  setAlphaMode(-0.5);
  openPass(0, kLightY, 0);
  require(engine.engine3D->shadowPass == 1, "setLight(-3, spot 1) opens the pass");
  closePass();
  require(engine.engine3D->shadowPass == 0, "setLight(-3, spot 0) closes it");
  require(comparePictures(readBackBuffer(0, 0, 1024, 768), scene).same(),
          "a pass with no caster darkens nothing");
  requireStencilCleared();
  require(engine.renderer->drawingAlpha == 1.0f && !glIsEnabled(GL_BLEND),
          "closing leaves opaque drawing, as a new frame starts");
  require(viewport() == std::vector<GLint>{0, 0, 1024, 768} && !glIsEnabled(GL_DEPTH_TEST),
          "closing leaves 2D over the whole screen");
  setAlphaMode(0);

  // begin3D closing a pass keeps the viewport the game chose for its 3D view.
  setViewport(100, 50, 400, 300);
  begin3D(1, 1000, 60);
  std::vector<GLint> chosen = viewport();
  openPass(0, kLightY, 0);
  begin3D(1, 1000, 60);
  require(viewport() == chosen, "begin3D after an open pass keeps the game's viewport");
  require(chosen == std::vector<GLint>{100, 768 - 50 - 300, 400, 300}, "that viewport");
}

TEST(ShadowsGui, ThePassOpensAndClosesCleanly) {
  EXPECT_EXIT(runGame("3D", passOpensAndClosesCleanly), ::testing::ExitedWithCode(0), "");
}

// A screen wider and taller than 3000 x 2000: every stencil mark is darkened, to the far corner.
void darkeningCoversALargeScreen() {
  startEngine3D();
  const int width = engine.renderer->screenWidth;
  const int height = engine.renderer->screenHeight;
  require(width > 3000 && height > 2000, "a large screen");
  clearScreen();
  setViewport(0, 0, 0, 0);
  drawRect(0, 0, width, height, kWhite);
  begin3D(1, 1000, 60);
  openPass(0, 0, 0);
  // Mark the whole stencil: the open pass inverts it under anything drawn.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glRectf(-1, -1, 1, 1);
  closePass();
  require(pixelAt(width - 2, height - 2) == 0x808080 && pixelAt(1, 1) == 0x808080,
          "the far corner is darkened too: " + hex(pixelAt(width - 2, height - 2)));
}

TEST(ShadowsGui, TheDarkeningCoversAScreenLargerThanAnyFixedRectangle) {
  EXPECT_EXIT(
      {
        ProgramSettings settings;
        settings.screenWidth = 3200;
        settings.screenHeight = 2100;
        runGame("3D", darkeningCoversALargeScreen, settings);
      },
      ::testing::ExitedWithCode(0), "");
}

// --- Without multitexturing, and outside a pass ------------------------------------------------

void passWithoutMultitexturing() {
  startEngine3D();
  require(multitextureHidden(), "multitexturing hidden");
  putScene();
  std::vector<uint8_t> mask = shadowOf([] {
    require(engine.engine3D->shadowPass == 1, "the pass opens");
    setCulling(1);  // one layer of the cube: a plain draw would mark the stencil once
    drawCaster();
  });
  require(engine.engine3D->shadowPass == 0, "and closes");
  require(countOf(mask) == 0, "nothing is shadowed, and the caster marks nothing");
}

TEST(ShadowsGui, WithoutMultitexturingThePassOpensAndClosesAndShadowsNothing) {
  EXPECT_EXIT(runGameWithoutMultitexture(passWithoutMultitexturing), ::testing::ExitedWithCode(0),
              "");
}

// The shadow light on but its pass closed (by the end of a frame, say): no pass takes a volume,
// and a model is drawn as it would be without the light.
void casterOutsideAPass() {
  startEngine3D();
  putScene();
  freshFrame();
  startView();
  drawCaster();
  Picture plain = readBackBuffer(0, 0, 1024, 768);
  require(!litBox(0, 0, 1024, 768).empty(), "the caster is drawn");
  freshFrame();
  startView();
  openPass(0, kLightY, 0);
  engine.engine3D->setShadowPass(0);
  startView();
  engine.engine3D->specialLightOn = 1;  // begin3D switched it off
  drawCaster();
  require(comparePictures(readBackBuffer(0, 0, 1024, 768), plain).same(),
          "the caster is drawn as without the shadow light");
}

TEST(ShadowsGui, OutsideAPassACasterIsDrawnPlainly) {
  EXPECT_EXIT(runGame("3D", casterOutsideAPass), ::testing::ExitedWithCode(0), "");
}

TEST(ShadowsGui, OutsideAPassACasterIsDrawnPlainlyWithoutMultitexturing) {
  EXPECT_EXIT(runGameWithoutMultitexture(casterOutsideAPass), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrum

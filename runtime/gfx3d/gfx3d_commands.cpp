// The game's 3D commands over the one engine of EngineState.
// Needs: EngineState, the 3D engine and its parts, the sprite slot check, the renderer's
// binding, number conversion.
#include "gfx3d/gfx3d_commands.h"

#include "core/number_conversion.h"
#include "core/runtime_error.h"
#include "engine/engine_state.h"
#include "gfx2d/sprite_drawing.h"
#include "gfx2d/sprite_slots.h"
#include "gfx3d/collision_probes.h"
#include "gfx3d/debug_drawing.h"
#include "gfx3d/frame_choice.h"
#include "gfx3d/lights_fog.h"
#include "gfx3d/model_drawing.h"
#include "gfx3d/shader_programs.h"
#include "gfx3d/special_light_hooks.h"
#include "gfx3d/text3d.h"
#include "gfx3d/varizevu3d.h"
#include "models/collision.h"
#include "models/model_slots.h"
#include "platform/gl.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/texture_binding.h"

namespace kestrum {

namespace {

// Every coordinate, scale, angle and uniform value reaches GL as a 32-bit float; doubles beyond
// float range become infinities and small differences below float precision are lost.
float toFloat(double value) { return static_cast<float>(value); }

// Null until the 3D engine exists, and every caller treats null as "do nothing"; otherwise the
// level at the engine's currentLevel index, which pushTransform and popTransform move.
TransformLevel* currentTransformLevel() {
  Varizevu3D* engine3D = engine.engine3D;
  if (engine3D == nullptr) return nullptr;
  return &engine3D->levels[engine3D->currentLevel];
}

// The current level with its rotations and matrices forgotten: a new position or scale starts
// the level's own turns again.
TransformLevel* restartedTransformLevel() {
  TransformLevel* level = currentTransformLevel();
  // Zeroing both counts drops every rotation and matrix appended so far at this level, so
  // setPosition or setScale after addRotation discards that rotation; call them first.
  if (level != nullptr) level->rotationCount = level->matrixCount = 0;
  return level;
}

// A model texture slot: negative means none, otherwise a sprite slot checked like the sprite
// commands check theirs.
int modelTextureSlot(double slot) {
  // Saturation truncates toward zero, so -1.7 becomes -1 and means no texture without any check,
  // while a non-negative value goes to checkedSlot as the original double.
  int number = saturateToInt32(slot);
  return number < 0 ? -1 : checkedSlot(slot);
}

// A model slot: 0 .. 4095, else error 7.
int32_t checkedModelSlot(double slot) {
  // The check runs before the engine is looked at, so a bad model slot raises error 7 even before
  // begin3D; drawModel and every collide command rely on this order.
  int32_t number = saturateToInt32(slot);
  if (!isModelSlot(number)) failWithError(kErrorInvalidArgument);
  return number;
}

Vector3 pointOf(double x, double y, double z) { return {toFloat(x), toFloat(y), toFloat(z)}; }

}  // namespace

void begin3D(double nearPlane, double farPlane, double fieldOfView) {
  // Each forwarding command tests engine.engine3D itself, so calls made before the engine exists
  // are silently ignored.
  if (engine.engine3D != nullptr) engine.engine3D->begin3D(nearPlane, farPlane, fieldOfView);
}

void leave3D() {
  if (engine.engine3D != nullptr) engine.engine3D->leave3D();
}

void setCamera(double eyeX, double eyeY, double eyeZ, double targetX, double targetY,
               double targetZ) {
  if (engine.engine3D != nullptr)
    engine.engine3D->setCamera(eyeX, eyeY, eyeZ, targetX, targetY, targetZ);
}

void setCameraUp(double x, double y, double z) {
  Varizevu3D* engine3D = engine.engine3D;
  if (engine3D == nullptr) return;
  // Stored only; the vector takes effect at the next setCamera.
  engine3D->up[0] = toFloat(x);
  engine3D->up[1] = toFloat(y);
  engine3D->up[2] = toFloat(z);
}

void setCulling(double mode) {
  if (engine.engine3D != nullptr) engine.engine3D->setCulling(mode);
}

void clearDepth() {
  if (engine.engine3D != nullptr) glClear(GL_DEPTH_BUFFER_BIT);
}

// When there is no engine or the conversion fails, the three outputs are left holding whatever the
// caller passed in.
void worldToScreen(double x, double y, double z, double& screenX, double& screenY, double& depth) {
  WindowPoint point;
  if (engine.engine3D == nullptr || !engine.engine3D->worldToScreen(x, y, z, point)) return;
  screenX = point.x;
  screenY = point.y;
  depth = point.depth;
}

void screenToWorld(double screenX, double screenY, double depth, double& x, double& y, double& z) {
  std::array<double, 3> point;
  if (engine.engine3D == nullptr || !engine.engine3D->screenToWorld(screenX, screenY, depth, point))
    return;
  x = point[0];
  y = point[1];
  z = point[2];
}

void pushTransform() {
  if (engine.engine3D != nullptr) engine.engine3D->pushTransform();
}

void popTransform() {
  if (engine.engine3D != nullptr) engine.engine3D->popTransform();
}

void setPosition(double x, double y, double z) {
  TransformLevel* level = restartedTransformLevel();
  if (level == nullptr) return;
  level->position[0] = toFloat(x);
  level->position[1] = toFloat(y);
  level->position[2] = toFloat(z);
}

void setScale(double x, double y, double z) {
  TransformLevel* level = restartedTransformLevel();
  if (level == nullptr) return;
  level->scale[0] = toFloat(x);
  level->scale[1] = toFloat(y);
  level->scale[2] = toFloat(z);
}

void addRotation(double angle, double x, double y, double z) {
  TransformLevel* level = currentTransformLevel();
  if (level != nullptr) appendRotation(*level, toFloat(angle), toFloat(x), toFloat(y), toFloat(z));
}

double addMatrix(const BasicArray& matrix) {
  // Only a one-dimensional array of exactly 16 numbers is taken; a 4 by 4 array has two
  // dimensions, so it answers its size1 of 4 and adds nothing.
  if (matrix.dimensions != 1 || matrix.size1 != 16) return matrix.size1;
  TransformLevel* level = currentTransformLevel();
  // With no engine the answer is 0 although nothing was appended.
  if (level == nullptr) return 0.0;
  float columns[16];
  // Copied in array order, so element i becomes column i / 4, row i % 4 of the column-major
  // matrix.
  for (int i = 0; i < 16; ++i) columns[i] = toFloat(matrix.data[i]);
  appendMatrix(*level, columns);
  return 0.0;
}

// Text is no matrix: the array is never read.
double addMatrix(const BasicStringArray& matrix) { return matrix.size1; }

void drawAxes(double x, double y, double z) {
  if (engine.engine3D != nullptr) drawAxes(*engine.engine3D, x, y, z);
}

void drawLine3D(double x1, double y1, double z1, double x2, double y2, double z2, double colour,
                double width) {
  if (engine.engine3D != nullptr)
    drawLine3D(*engine.engine3D, x1, y1, z1, x2, y2, z2, saturateToInt32(colour), width);
}

void drawPoint3D(double x, double y, double z, double colour, double size) {
  if (engine.engine3D != nullptr)
    drawPoint3D(*engine.engine3D, x, y, z, saturateToInt32(colour), size);
}

void drawBillboard(double slot, double x, double y, double z, double scale) {
  // checkedSlot runs before the engine test, so a bad sprite slot is an error even in 2D.
  int number = checkedSlot(slot);
  Varizevu3D* engine3D = engine.engine3D;
  if (engine3D == nullptr) return;
  // Billboards face the camera with counter-clockwise corners, whatever the models cull.
  engine3D->applyCullMode(-1);
  drawSlotBillboard(*engine3D->renderer, number, x, y, z, scale);
  engine3D->applyCullMode(engine3D->chosenCullMode);
}

void printText3D(const BasicString& text, double x, double y, double z, double scale) {
  if (engine.engine3D == nullptr) return;
  drawText3d(*engine.engine3D->renderer, engine.currentFont, text.cString(), x, y, z, scale);
}

void setTextureOffset(double u, double v) {
  Varizevu3D* engine3D = engine.engine3D;
  if (engine3D == nullptr) return;
  engine3D->textureOffsetU = toFloat(u);
  engine3D->textureOffsetV = toFloat(v);
}

void setModelMipmapping(double flag) {
  // Normalised to 0 or 1; setModelTextures reads it at its own call, so the flag must be set
  // before the textures are bound.
  if (engine.engine3D != nullptr) engine.engine3D->modelMipmapping = flag != 0.0 ? 1 : 0;
}

void setModelTextures(double slotA, double slotB) {
  int a = modelTextureSlot(slotA);
  // Both slots are validated before the engine test, so either bad slot raises the error before
  // anything is bound.
  int b = modelTextureSlot(slotB);
  Varizevu3D* engine3D = engine.engine3D;
  if (engine3D == nullptr) return;
  // Binding goes through the renderer's slot cache, the same path the debug drawing uses when it
  // unbinds and restores textures.
  bindSlot(*engine3D->renderer, a, b, engine3D->modelMipmapping != 0);
}

void drawModel(double slot, double fromFrame, double toFrame, double blend, double loop) {
  int32_t number = checkedModelSlot(slot);
  if (engine.engine3D == nullptr) return;
  // The game's five doubles are packed into a FrameRequest here; choosing the actual frames for
  // the model's frame count is left to drawModel.
  drawModel(*engine.engine3D, number, frameRequestFor(fromFrame, toFrame, blend, loop));
}

// Goes through drawModel, so the slot check and every conversion are the same; blend 0 and loop 0
// give exactly frame.
void drawModelFrame(double slot, double frame) { drawModel(slot, frame, frame, 0, 0); }

void setLight(double index, double colour, double x, double y, double z, double dx, double dy,
              double dz, double spot) {
  Varizevu3D* engine3D = engine.engine3D;
  if (engine3D == nullptr) return;
  int32_t number = saturateToInt32(index);
  // Any negative index, after truncation toward zero, selects the special light; colour and the
  // direction arguments are ignored on this path.
  if (number < 0) {
    setSpecialLight(*engine3D, number, toFloat(x), toFloat(y), toFloat(z), toFloat(spot));
    return;
  }
  LightSettings light{number,
                      saturateToInt32(colour),
                      {toFloat(x), toFloat(y), toFloat(z)},
                      {toFloat(dx), toFloat(dy), toFloat(dz)},
                      toFloat(spot)};
  // The debug flag lets setGlLight draw its position markers only in a debug run.
  setGlLight(*engine3D, light, engine.debugMode != 0);
}

void setHeadlight(double index, double colour) {
  if (engine.engine3D != nullptr)
    setHeadlight(*engine.engine3D, saturateToInt32(index), saturateToInt32(colour));
}

void setFog(double colour, double mode, double start, double end) {
  if (engine.engine3D != nullptr)
    setFog(*engine.engine3D, saturateToInt32(colour), saturateToInt32(mode), toFloat(start),
           toFloat(end));
}

void setSphereMapping(double flag) {
  if (engine.engine3D != nullptr) setSphereMapping(*engine.engine3D, flag != 0.0);
}

double collideSphere(double slot, double frame, double radius, double x, double y, double z) {
  int32_t number = checkedModelSlot(slot);
  Varizevu3D* engine3D = engine.engine3D;
  if (engine3D == nullptr) return 0.0;
  Vector3 centre = pointOf(x, y, z);
  // The frame is saturated, not clamped, so a frame the model lacks is passed through as is; the
  // hit is computed before the probe is drawn so the probe colour shows the answer.
  bool hit = sphereMeetsSlot(modelSlot(number), saturateToInt32(frame), engine3D->transformMatrix(),
                             centre, toFloat(radius));
  if (engine.debugMode != 0) drawSphereProbe(*engine3D, centre, toFloat(radius), hit);
  return hit ? 1.0 : 0.0;
}

double collideBox(double slot, double frame, double x, double y, double z, double width,
                  double height) {
  int32_t number = checkedModelSlot(slot);
  Varizevu3D* engine3D = engine.engine3D;
  if (engine3D == nullptr) return 0.0;
  // uprightBox builds the oriented box from the centre, width and height; the same box value is
  // both tested and drawn.
  OrientedBox box = uprightBox(pointOf(x, y, z), toFloat(width), toFloat(height));
  bool hit =
      boxMeetsSlot(modelSlot(number), saturateToInt32(frame), engine3D->transformMatrix(), box);
  if (engine.debugMode != 0) drawBoxProbe(*engine3D, box, hit);
  return hit ? 1.0 : 0.0;
}

double collideRay(double slot, double frame, double ox, double oy, double oz, double px, double py,
                  double pz) {
  int32_t number = checkedModelSlot(slot);
  Varizevu3D* engine3D = engine.engine3D;
  if (engine3D == nullptr) return 0.0;
  Vector3 origin = pointOf(ox, oy, oz);
  Vector3 second = pointOf(px, py, pz);
  // The ray answer is the hit parameter itself, so a miss and a hit exactly at the origin both
  // give 0, and the debug probe counts only a non-zero s as a hit.
  float s = rayMeetsSlot(modelSlot(number), saturateToInt32(frame), engine3D->transformMatrix(),
                         origin, second);
  if (engine.debugMode != 0) drawRayProbe(*engine3D, origin, second, s != 0.0f);
  return s;
}

double createShader(double index, const BasicString& vertexFile, const BasicString& fragmentFile) {
  if (engine.engine3D == nullptr) return 0.0;
  // The index is saturated and passed on unchecked; range handling and the compile and link
  // messages (through logShaderMessage) are left to the engine's createShader.
  return createShader(*engine.engine3D, saturateToInt32(index), vertexFile.cString(),
                      fragmentFile.cString(), logShaderMessage);
}

void useShader(double index) {
  if (engine.engine3D != nullptr) useShader(*engine.engine3D, saturateToInt32(index));
}

void setShaderFloat(const BasicString& name, double value) {
  // The name is passed as a C string of the game's text, and the value is narrowed to float like
  // every other number.
  if (engine.engine3D != nullptr) setShaderFloat(*engine.engine3D, name.cString(), toFloat(value));
}

}  // namespace kestrum

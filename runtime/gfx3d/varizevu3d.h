// Varizevu3D: the runtime's 3D engine. It draws into the renderer's GL context with the
// fixed-function pipeline: begin3D switches the current viewport to a perspective or
// orthographic projection and a known 3D state, the camera and the object transform stack
// place what models draw, and any 2D viewport (leave3D, setViewport, the next frame) returns
// to 2D. Created by start-up on the renderer and never destroyed before the process ends.
//
// The model slots and the normal smoothing mode of built models live with the models
// subsystem; this object keeps the scene state that drawing them reads.
// Surprising: the GL model-view stack is pushed once per open transform level, so every GL
// matrix push of the 3D engine's own drawing stays within 16 levels of the base.
// Needs: the renderer (viewport, binding, entry points), the camera arithmetic, the transform
// stack, the shader table.
#pragma once

#include <cstdint>

#include "gfx3d/camera.h"
#include "gfx3d/shader_programs.h"
#include "gfx3d/transform_stack.h"

namespace kestrum {

class OpenGLVarizevu;

class Varizevu3D {
 public:
  explicit Varizevu3D(OpenGLVarizevu* renderer);
  virtual ~Varizevu3D();
  Varizevu3D(const Varizevu3D&) = delete;
  Varizevu3D& operator=(const Varizevu3D&) = delete;

  // --- Switching between 2D and 3D -------------------------------------------------------
  void begin3D(double nearPlane, double farPlane, double fieldOfView);
  void leave3D();
  // Opens the stencil shadow pass (on not 0) or closes an open one, darkening the shadowed
  // pixels and leaving 2D over the whole screen (stencil_shadows.h); asking for the state the
  // pass is already in does nothing.
  void setShadowPass(int on);

  // --- Camera and culling ----------------------------------------------------------------
  void setCamera(double eyeX, double eyeY, double eyeZ, double targetX, double targetY,
                 double targetZ);
  // 0 off; 1 culling with clockwise front faces; -1 with counter-clockwise ones; any other
  // value is only stored.
  void applyCullMode(int mode);
  // The game's choice (0, 1 or -1), kept for drawBillboard and applied.
  void setCulling(double mode);

  // --- Transform stack -------------------------------------------------------------------
  // Opens the next level with its GL matrix; refused above level 15.
  void pushTransform();
  void popTransform();
  // The model matrix of levels 0 .. currentLevel (composeTransformStack).
  Matrix4d transformMatrix() const;
  // Multiplies the GL matrix by transformMatrix(): what a model is drawn with.
  void applyTransformStack() const;

  // --- Window coordinates, through GL's current matrices and viewport --------------------
  bool worldToScreen(double x, double y, double z, WindowPoint& out) const;
  bool screenToWorld(double windowX, double windowY, double depth,
                     std::array<double, 3>& out) const;

  // Fields, in the order the engine's record has always had them.
  int32_t currentShader;
  ShaderEntry shaders[kShaderCount];
  uint8_t shadowPass;  // 1 while the stencil shadow pass is open
  int8_t cullMode;
  TransformLevel levels[kTransformLevelCount];
  int32_t currentLevel;    // the open level, 0 .. 15
  float cameraMatrix[16];  // the model-view after the last begin3D or setCamera
  float textureOffsetU;
  float textureOffsetV;
  uint8_t lightMask;  // bit i while GL light i is on
  uint8_t sphereMapping;
  OpenGLVarizevu* renderer;  // not owned
  uint8_t specialLightOn;
  uint8_t specialLightKind;  // 1 bump mapping, 2 cel shading, 3 shadows
  float specialLightPosition[3];
  float up[3];  // used by the next setCamera
  float eye[3];
  float target[3];
  float cullTangent;  // tan(field of view + 5 degrees), at most tan(89 degrees)
  float nearPlane;
  float farPlane;
  // The cull mode the game chose (setCulling, begin3D): drawBillboard returns to it, and the
  // special light effects that flip culling for a pass return to cullMode.
  int8_t chosenCullMode;
  // setModelMipmapping's flag for setModelTextures; every frame starts without.
  uint8_t modelMipmapping;
  // "No OpenGL 2.0 Shader Support" is logged once per run.
  uint8_t shaderSupportReported;

 private:
  // Pops every GL matrix the open levels pushed, down to level 0.
  void closeTransformLevels();
};

// The GL state of 3D drawing that begin3D sets (apart from viewport, matrices and culling).
void applyDefault3DState();

}  // namespace kestrum

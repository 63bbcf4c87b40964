// The game's 3D commands: switching between 2D and 3D, the camera, culling, the object
// transform stack that model drawing applies, world and window coordinates, debug lines and
// points, billboards and 3D text, model textures, drawing models, lights and fog, collisions
// with models, and shader programs. Numbers become 32-bit floats for GL; slots, indices and
// colours are truncated toward zero (colours are red + green * 256 + blue * 65536). A sprite
// slot outside 0 .. 65535 and a model slot outside 0 .. 4095 are runtime error 7. Before the
// 3D engine exists every command does nothing and answers 0.
#pragma once

#include "core/basic_array.h"
#include "core/basic_string.h"

namespace kestrum {

// --- 2D and 3D -----------------------------------------------------------------------------
// 3D over the current viewport: a perspective of fieldOfView degrees (vertically), or for a
// fieldOfView of 0 or less an orthographic box of half-height near * tan(-fieldOfView / 2) * 100;
// depth test on, culling, lights, fog and special light off, camera at the origin looking down
// -z, every transform level closed.
void begin3D(double nearPlane, double farPlane, double fieldOfView);
// Back to 2D over the whole screen.
void leave3D();

// --- Camera and culling --------------------------------------------------------------------
void setCamera(double eyeX, double eyeY, double eyeZ, double targetX, double targetY,
               double targetZ);
// The up direction of the next setCamera; begin3D sets (0, 1, 0).
void setCameraUp(double x, double y, double z);
// 0 no culling; above 0 culling with clockwise front faces; below 0 with counter-clockwise ones.
void setCulling(double mode);
// Clears the depth buffer only.
void clearDepth();

// --- World and window coordinates ------------------------------------------------------------
// Window pixels from the top-left corner of the window and a depth of 0 .. 1 between the near
// and far planes. The outputs are written only when the conversion succeeds (a point in the
// eye's plane has no window position). The two are exact inverses.
void worldToScreen(double x, double y, double z, double& screenX, double& screenY, double& depth);
void screenToWorld(double screenX, double screenY, double depth, double& x, double& y, double& z);

// --- The transform stack: where the next models are drawn ----------------------------------
// Opens a level above the current one (at most 15 above the base; further pushes are ignored).
void pushTransform();
// Closes the current level; at the base level nothing happens.
void popTransform();
// The current level's position or scale; either forgets the level's rotations and matrices.
void setPosition(double x, double y, double z);
void setScale(double x, double y, double z);
// Adds a rotation of angle degrees about (x, y, z); a vertex is turned by the first one added
// first. At most 16 per level; more are ignored.
void addRotation(double angle, double x, double y, double z);
// Adds a column-major matrix from an array of exactly 16 numbers in one dimension (at most 16
// per level). 0 when the array was taken, else the size of its first dimension and nothing is
// added; a text array is never taken.
double addMatrix(const BasicArray& matrix);
double addMatrix(const BasicStringArray& matrix);

// --- Debug drawing -------------------------------------------------------------------------
// Red, green and blue arrows 20 units long along x, y and z at a point of the camera's world.
void drawAxes(double x, double y, double z);
// Width and size are clamped to 1 .. 512 pixels.
void drawLine3D(double x1, double y1, double z1, double x2, double y2, double z2, double colour,
                double width);
void drawPoint3D(double x, double y, double z, double colour, double size);

// --- Billboards and text in the scene ------------------------------------------------------
// A sprite slot as a quad facing the camera, its bottom centre at (x, y, z), half the sprite's
// pixel size times scale in world units.
void drawBillboard(double slot, double x, double y, double z, double scale);
// Text in the current font at (x, y, z): with a scale, characters of scale times the cell width
// facing the camera, the text's bottom centre on the point; with scale 0, screen text of the
// font's size centred over the point and standing on it.
void printText3D(const BasicString& text, double x, double y, double z, double scale);

// --- Model textures ------------------------------------------------------------------------
// Added to every texture coordinate of the models drawn next; begin3D sets 0.
void setTextureOffset(double u, double v);
// Whether setModelTextures binds the mipmapped textures; every frame starts without.
void setModelMipmapping(double flag);
// The sprite slots that models without textures of their own are drawn with; a negative slot
// binds none.
void setModelTextures(double slotA, double slotB);

// --- Drawing models ------------------------------------------------------------------------
// Draws model slot where the transform stack places it, with the textures of a multi-part
// model or else those of setModelTextures, between two of its animation frames: blend 0 is
// fromFrame, 1 toFrame, between them a mix of the two (other values carry on beyond them).
// With loop not 0, blend is a position along the run of frames from fromFrame to toFrame (0 at
// fromFrame, 1 at toFrame; outside 0 .. 1 it wraps, so 1.5 is 0.5), drawn as a mix of the two
// whole frames around it. Frames below 0 are the first, frames past the model's the last. A
// model whose bounding sphere is out of view is not drawn. An empty slot draws nothing.
void drawModel(double slot, double fromFrame, double toFrame, double blend, double loop);
// drawModel(slot, frame, frame, 0, 0).
void drawModelFrame(double slot, double frame);

// --- Lights, fog and sphere mapping --------------------------------------------------------
// GL light index (0 .. 7; the index is taken modulo 8) in colour, switched on, lighting the
// models drawn next:
// - spot 180: a directional light shining along (dx, dy, dz);
// - spot up to 90 (but not 0): a spot light at (x, y, z) shining along (dx, dy, dz), lighting a
//   cone of that half-angle in degrees (a negative spot: a cone of no width);
// - any other spot: a point light at (x, y, z);
// - position and direction all 0: a headlight (see setHeadlight);
// - spot 0: the light off; when no light is left on, lighting goes off.
// Positions are in the world of the camera set at the call: a light set before setCamera stays
// where it is relative to the viewer. begin3D switches lighting off until the next setLight;
// each light keeps its settings. In a debug run a point or spot light shows a marker at its
// position (and a spot its direction).
// A negative index sets the engine's special light instead, a point at (x, y, z) of the world
// that the models drawn next are lit by (colour and direction unused; spot not 0 switches it
// on, 0 off; begin3D switches it off too):
// - -1, bump mapping: setModelTextures(colourSlot, normalMapSlot); each pixel is the colour
//   texture times the normal map's normal dotted with the direction to the light (loadBumpSprite
//   makes a normal map). The GL lights do not light such a model.
// - -3, stencil shadows: with spot not 0 the shadow pass opens, and the models drawn until it
//   closes are shadow casters: they are not drawn but shadow what is already drawn from the
//   light. setLight(-3, ..., 0), begin3D, leave3D, setViewport or the end of the frame closes
//   the pass: shadowed pixels are drawn at half brightness, and the screen is left in 2D.
//   While no pass is open, models are drawn as usual. A caster's shadow is exact for a closed
//   surface; an open one (a single sheet) casts only where its triangles face the light.
//   Shadows are counted from the camera, so while the camera itself is inside a shadow (under
//   a caster, between it and the floor it darkens) that shadow is missing or wrong on screen.
// - any other, cel shading: each colour of the model in bands from dark to bright as it turns
//   toward the light, over the setModelTextures texture, with a black outline while culling is
//   on (setCulling not 0) and the model is near enough for an outline thinner than an eighth of
//   its size.
// Without multitexturing in the driver, models are drawn plainly under the special light, and
// shadows open and close their pass but cast nothing.
void setLight(double index, double colour, double x, double y, double z, double dx, double dy,
              double dz, double spot);
// Light index as a directional light from the viewer along the view, wherever the camera looks.
void setHeadlight(double index, double colour);
// Colour -1: no fog. Mode 0: linear fog from start to end (world units from the eye; both 0
// takes the near and far planes of begin3D). Any other mode: exponential fog of density start.
// begin3D switches fog off.
void setFog(double colour, double mode, double start, double end);
// With flag not 0, the models drawn next mirror their texture as a sphere-mapped environment.
// begin3D switches it off.
void setSphereMapping(double flag);

// --- Collisions with models ----------------------------------------------------------------
// Whether a probe meets the triangles of model slot in frame (of every part), with the model
// placed by the transform stack as drawModel would draw it. Probes are in world coordinates and
// are carried into the model's space by taking the stack back as a rigid motion: positions and
// rotations are undone, a scale is not. With a scale the answers are wrong (a probe's distance
// from the model's origin is multiplied by the scale instead of divided, and sizes count in the
// model's own units), so test models placed without one. A frame the model does not have meets
// nothing. In a debug run the probe is drawn, red on a hit, green on a miss.
// 1 when the sphere meets the model, else 0 (a negative radius meets nothing).
double collideSphere(double slot, double frame, double radius, double x, double y, double z);
// 1 when the upright box centred at (x, y, z), width wide and deep and height high, meets the
// model, else 0.
double collideBox(double slot, double frame, double x, double y, double z, double width,
                  double height);
// Where the ray from (ox, oy, oz) through (px, py, pz) first meets the model, as s (0 at the
// origin, 1 at the second point): the nearest hit ahead (s > 0), else the nearest behind
// (s < 0), else 0.
double collideRay(double slot, double frame, double ox, double oy, double oz, double px, double py,
                  double pz);

// --- Shader programs -----------------------------------------------------------------------
// Builds shader entry index (0 .. 254) from a vertex and a fragment source file (an empty name
// leaves that one out). 1 when the program linked, else 0; compile and link messages go to the
// error log (in a debug run, to the debug output).
double createShader(double index, const BasicString& vertexFile, const BasicString& fragmentFile);
// Draws with entry index from now on, until the frame ends; outside 0 .. 254 (for example -1),
// or an entry that did not link, draws without a shader.
void useShader(double index);
// Sets the float uniform name of the shader in use.
void setShaderFloat(const BasicString& name, double value);

}  // namespace kestrum

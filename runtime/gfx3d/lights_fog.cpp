// Setting up GL lights and fog.
// Needs: the engine, the debug drawing, GL.
#include "gfx3d/lights_fog.h"

#include <cmath>

#include "gfx3d/debug_drawing.h"
#include "gfx3d/varizevu3d.h"
#include "platform/gl.h"

namespace kestrum {

namespace {

// A light whose spot equals this exact value is a directional light, and GL lights are given this
// cutoff when they should have no cone.
constexpr float kDirectionalSpot = 180.0f;  // GL's cutoff for a light that is no spot
// A vector whose squared length is at or below this is left as it is rather than divided by a
// length near zero.
constexpr float kTinySquare = 1e-7f;
constexpr int32_t kMarkerColour = 0x80C8FF;
constexpr int32_t kSpotLineColour = 0x6CAAE1;
constexpr float kMarkerSize = 40.0f;
constexpr float kSpotLineWidth = 3.0f;
constexpr float kSpotLineLength = 500.0f;

struct Rgba {
  GLfloat value[4];
};

// Unpacks the low byte as red, the next as green and the third as blue, each scaled to 0..1; for
// example 0x0000FF gives (1, 0, 0, alpha), and any bits above the third byte are dropped.
Rgba colourOf(int32_t colour, float alpha) {
  return {{static_cast<float>(colour & 0xFF) / 255.0f,
           static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
           static_cast<float>((colour >> 16) & 0xFF) / 255.0f, alpha}};
}

// A zero or near-zero vector stays unchanged instead of becoming NaN, so a zero direction reaches
// GL as zero.
void normaliseUnlessTiny(float (&v)[3]) {
  float squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (squared <= kTinySquare) return;
  float inverse = 1.0f / std::sqrt(squared);
  for (float& c : v) c *= inverse;
}

bool isZero(const float (&v)[3]) { return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f; }

// The markers of a debug run, in their own colours whatever lighting does.
void drawMarkers(Varizevu3D& engine3D, const LightSettings& light, const float (&direction)[3],
                 bool spotLight) {
  // Lighting goes back on afterwards, which matches this path: setGlLight has just switched it on
  // before drawing any marker.
  glDisable(GL_LIGHTING);
  const float* p = light.position;
  drawPoint3D(engine3D, p[0], p[1], p[2], kMarkerColour, kMarkerSize);
  if (spotLight) {
    drawLine3D(engine3D, p[0], p[1], p[2], p[0] + kSpotLineLength * direction[0],
               p[1] + kSpotLineLength * direction[1], p[2] + kSpotLineLength * direction[2],
               kSpotLineColour, kSpotLineWidth);
  }
  glEnable(GL_LIGHTING);
}

}  // namespace

void setGlLight(Varizevu3D& engine3D, const LightSettings& light, bool debug) {
  // Only the low three bits choose the light, so index 9 sets GL light 1 and shares its bit in the
  // light mask.
  int number = light.index & 7;
  GLenum name = GL_LIGHT0 + static_cast<GLenum>(number);
  uint8_t bit = static_cast<uint8_t>(1u << number);
  // Spot 0 is the off switch; lighting as a whole goes off only when this was the last bit set in
  // the mask.
  if (light.spot == 0.0f) {
    glDisable(name);
    engine3D.lightMask = static_cast<uint8_t>(engine3D.lightMask & ~bit);
    if (engine3D.lightMask == 0) glDisable(GL_LIGHTING);
    return;
  }
  glEnable(GL_LIGHTING);
  glEnable(name);
  engine3D.lightMask = static_cast<uint8_t>(engine3D.lightMask | bit);
  // With colour material on diffuse, the current colour and any vertex colours replace the
  // material's diffuse.
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
  const Rgba diffuse = colourOf(light.colour, 1.0f);
  const Rgba noSpecular{{0.0f, 0.0f, 0.0f, 1.0f}};

  // GL carries GL_POSITION through the model-view matrix in use at this call. Loading the identity
  // therefore fixes the direction in eye space, whatever the camera, and the push and pop give the
  // caller's matrix back.
  if (isZero(light.position) && isZero(light.direction)) {
    // The headlight: a directional light along the view, whatever the camera.
    const GLfloat towardViewer[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glLightfv(name, GL_POSITION, towardViewer);
    glPopMatrix();
    glLightfv(name, GL_DIFFUSE, diffuse.value);
    glLightfv(name, GL_SPECULAR, noSpecular.value);
    glLightf(name, GL_SPOT_CUTOFF, kDirectionalSpot);
    return;
  }

  glLightfv(name, GL_DIFFUSE, diffuse.value);
  float direction[3] = {light.direction[0], light.direction[1], light.direction[2]};
  bool spotLight = false;
  // Only exactly 180 is directional; 170 or 200 fall through to the point light below.
  if (light.spot == kDirectionalSpot) {
    // GL's position of a directional light points toward the light.
    float toward[3] = {-direction[0], -direction[1], -direction[2]};
    normaliseUnlessTiny(toward);
    const GLfloat position[4] = {toward[0], toward[1], toward[2], 0.0f};
    glLightfv(name, GL_POSITION, position);
    glLightf(name, GL_SPOT_CUTOFF, kDirectionalSpot);
    glLightfv(name, GL_SPECULAR, noSpecular.value);
  } else {
    // Spot 30 gives a 30-degree half-angle cone and spot -5 a cone of width 0. Anything from just
    // over 90 up to any value other than 180 gives a point light that shines all round.
    if (light.spot <= 90.0f) {
      spotLight = true;
      normaliseUnlessTiny(direction);
      // GL refuses a negative cutoff (and would keep the old one): a cone of no width instead.
      glLightf(name, GL_SPOT_CUTOFF, light.spot < 0.0f ? 0.0f : light.spot);
      glLightfv(name, GL_SPOT_DIRECTION, direction);
    } else {
      glLightf(name, GL_SPOT_CUTOFF, kDirectionalSpot);
    }
    // A w of 1 makes the light positional, and the position passes through the current model-view
    // matrix.
    const GLfloat position[4] = {light.position[0], light.position[1], light.position[2], 1.0f};
    glLightfv(name, GL_POSITION, position);
    // Point and spot lights get a specular equal to their diffuse; directional lights and the
    // headlight get none.
    glLightfv(name, GL_SPECULAR, diffuse.value);
  }
  // The marker line is drawn only for a spot light, the one case where this direction was
  // normalised.
  if (debug) drawMarkers(engine3D, light, direction, spotLight);
}

void setHeadlight(Varizevu3D& engine3D, int32_t index, int32_t colour) {
  // The zero position and direction take the headlight branch, which returns before the markers,
  // so debug draws nothing here. Spot 180 is nonzero, so the light is never switched off.
  setGlLight(engine3D, LightSettings{index, colour, {0, 0, 0}, {0, 0, 0}, kDirectionalSpot}, true);
}

void setFog(Varizevu3D& engine3D, int32_t colour, int32_t mode, float start, float end) {
  if (colour == -1) {
    glDisable(GL_FOG);
    return;
  }
  glEnable(GL_FOG);
  if (mode != 0) {
    // In exponential mode start is taken as the density and end is ignored.
    glFogi(GL_FOG_MODE, GL_EXP);
    glFogf(GL_FOG_DENSITY, start);
  } else {
    // Linear fog with both bounds 0 spans the engine's near and far planes instead.
    if (start == 0.0f && end == 0.0f) {
      start = engine3D.nearPlane;
      end = engine3D.farPlane;
    }
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, start);
    glFogf(GL_FOG_END, end);
  }
  const Rgba fogColour = colourOf(colour, 0.0f);
  glFogfv(GL_FOG_COLOR, fogColour.value);
}

void setSphereMapping(Varizevu3D& engine3D, bool on) { engine3D.sphereMapping = on ? 1 : 0; }

}  // namespace kestrum

// The 3D benchmarks' window and models.
// Needs: the platform window, the renderer, the 3D engine's lifecycle, the model slots.
#include "support/scene_3d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/engine_state.h"
#include "gfx3d/gfx3d_lifecycle.h"
#include "models/mesh_decoding.h"
#include "models/model_slots.h"
#include "models/normal_table.h"
#include "platform/window.h"
#include "renderer/opengl_varizevu.h"

namespace kestrum::bench {

// Opens the 1024 x 768 window, the GL renderer and the 3D engine once per process. Every later
// call returns that same engine, whatever name it passes, and the name is used only by the first
// call. With no display the process prints the reason and exits with status 1.
Varizevu3D& startEngine3D(const char* benchmarkName) {
  static Varizevu3D* engine3D = [benchmarkName] {
    platform::Window* window = platform::createWindow(benchmarkName, 0, 0, 1024, 768);
    if (window == nullptr) {
      std::fprintf(stderr, "%s needs a display: %s\n", benchmarkName,
                   platform::failureReason().c_str());
      std::exit(1);
    }
    engine.windowHandle = window;
    engine.screenWidth = 1024;
    engine.screenHeight = 768;
    auto* renderer = new OpenGLVarizevu;
    renderer->createContext(window, 1024, 768, 0, 0);
    renderer->enterWindowed();
    engine.renderer = renderer;
    // engine.renderer is set before gfx3d::create runs, and the engine is then read back from
    // engine.engine3D.
    gfx3d::create();
    return engine.engine3D;
  }();
  return *engine3D;
}

// Replaces the slot with one part of a single colour, one frame per triangle list. Each frame's
// corners are quantized to 0..255 steps over that frame's own bounding box.
void putFrames(int slot, const std::vector<Triangles>& frames, uint32_t colour) {
  clearSlot(slot);
  ModelSlot& target = modelSlot(slot);
  setPartCount(target, 1);
  MeshObjectX& part = target.parts[0];
  part.colours = {colour};
  for (const Triangles& list : frames) {
    MeshFrame frame;
    float low[3] = {1e30f, 1e30f, 1e30f};
    float high[3] = {-1e30f, -1e30f, -1e30f};
    for (const Corner& c : list) {
      for (int a = 0; a < 3; ++a) {
        low[a] = std::min(low[a], c.p[a]);
        high[a] = std::max(high[a], c.p[a]);
      }
    }
    for (int a = 0; a < 3; ++a) {
      // A flat axis, such as y for the floor, gets scale 1, so the division by scale below never
      // divides by zero.
      frame.scale[a] = high[a] > low[a] ? (high[a] - low[a]) / 255.0f : 1.0f;
      // offset is in steps. Example: low -150 and high 150 give scale 300/255, about 1.176, and
      // offset 127.5.
      frame.offset[a] = -low[a] / frame.scale[a];
    }
    for (const Corner& c : list) {
      PackedVertex record;
      uint8_t* q[3] = {&record.x, &record.y, &record.z};
      for (int a = 0; a < 3; ++a) {
        float steps = std::round((c.p[a] - low[a]) / frame.scale[a]);
        *q[a] = static_cast<uint8_t>(std::clamp(steps, 0.0f, 255.0f));
      }
      float n[3] = {c.n[0], c.n[1], c.n[2]};
      record.normalIndex = nearestNormalIndex(n);
      frame.packed.push_back(record);
      // Texture coordinates are stored once per corner and shared by all frames, so only the first
      // frame adds them.
      if (part.frames.empty()) {
        part.texU.push_back(0);
        part.texV.push_back(0);
      }
    }
    part.frames.push_back(frame);
  }
  part.normalsValid = 1;
  part.build();
  computeBounds(part);
  target.loaded = 1;
}

// Builds bands latitude bands of 2*bands cells each, two triangles per cell, so 4*bands*bands
// triangles: 1,024 for 16 bands and 20,164 for 71.
Triangles ballTriangles(float radius, int bands, Winding winding) {
  const float pi = 3.14159265f;
  auto corner = [&](int band, int step) {
    // latitude runs from -pi/2 at band 0 to pi/2 at the last band, and longitude makes a full turn
    // over 2*bands steps.
    float latitude = pi * static_cast<float>(band) / static_cast<float>(bands) - pi / 2;
    float longitude = pi * static_cast<float>(step) / static_cast<float>(bands);
    Corner c;
    c.n[0] = std::cos(latitude) * std::cos(longitude);
    c.n[1] = std::sin(latitude);
    c.n[2] = std::cos(latitude) * std::sin(longitude);
    for (int a = 0; a < 3; ++a) c.p[a] = radius * c.n[a];
    return c;
  };
  Triangles list;
  for (int band = 0; band < bands; ++band) {
    for (int step = 0; step < 2 * bands; ++step) {
      Corner a = corner(band, step), b = corner(band, step + 1);
      Corner c = corner(band + 1, step + 1), d = corner(band + 1, step);
      // Both windings list the same corners of each cell, in opposite orders.
      if (winding == Winding::kClockwise) {
        for (const Corner& k : {a, b, c, a, c, d}) list.push_back(k);
      } else {
        for (const Corner& k : {a, c, b, a, d, c}) list.push_back(k);
      }
    }
  }
  return list;
}

}  // namespace kestrum::bench

// frame_demo: the smallest game program. It starts the runtime, presents frames whose clear
// colour cycles through red, green and blue, and ends on its own through the orderly stop.
// Arguments: the number of frames (default 180, three seconds at 60 per second). It prints
// "started" when start-up has presented its first frame and handed over, and "first frame"
// when its own first frame is on the screen, so that tools can time and follow it.
// Without a display of its own: scripts/run-in-xvfb build/tools/frame_demo 120
#include <cstdio>
#include <cstdlib>

#include "engine/engine_state.h"
#include "frame/frame_commands.h"
#include "frame/frame_presentation.h"
#include "frame/program_entry.h"
#include "platform/gl.h"

namespace {

void gameMain() {
  std::printf("started\n");
  std::fflush(stdout);
  long frames = std::strtol(kestrum::getCommandLine().cString(), nullptr, 10);
  if (frames <= 0) frames = 180;
  for (long frame = 0; frame < frames; ++frame) {
    float phase = static_cast<float>(frame % 180) / 60.0f;  // 0 to 3
    float red = phase < 1.0f ? 1.0f - phase : (phase >= 2.0f ? phase - 2.0f : 0.0f);
    float green = phase < 1.0f ? phase : (phase < 2.0f ? 2.0f - phase : 0.0f);
    float blue = phase < 1.0f ? 0.0f : (phase < 2.0f ? phase - 1.0f : 3.0f - phase);
    glClearColor(red, green, blue, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    kestrum::presentFrame();
    if (frame == 0) {
      std::printf("first frame\n");
      std::fflush(stdout);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  return kestrum::programEntry(argc, argv, "Kestrum frame demo", gameMain);
}

// A game that chooses its own start-up settings: an 800 x 600 window at 30 frames per second in
// a debug run. It reports what it got on the debug channel, keeps presenting frames until the
// file its command line names appears (the test takes the focus away meanwhile, which a debug
// run must not answer with a pause), and ends on a reported line so that the debug report has
// one; the game's end command records that line.
// Built against kestrum.h alone, as any game is.
#include <cstdio>

#include "kestrum.h"

namespace {

void report(const char* format, double a, double b) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b);
  kestrum::debugPrint(kestrum::BasicString(text));
}

void gameMain() {
  using namespace kestrum;
  double width = 0.0;
  double height = 0.0;
  getScreenSize(width, height);
  report("screen=%gx%g", width, height);
  presentFrame();
  double start = getRunTime();
  for (int frame = 0; frame < 30; ++frame) presentFrame();
  // 30 frames at 30 per second take a second; at the default 60 they would take half of it.
  bool paced = getRunTime() - start >= 950.0;
  debugPrint(BasicString(paced ? "30 frames took a second" : "30 frames came too fast"));
  debugPrint(BasicString("ready"));
  BasicString goFile = getCommandLine();
  while (fileExists(goFile) == 0.0) presentFrame();
  for (int frame = 0; frame < 10; ++frame) presentFrame();
  reportLine(3, 42);
  debugPrint(BasicString("done"));
  endProgram();
}

}  // namespace

int main(int argc, char** argv) {
  kestrum::ProgramSettings settings;
  settings.screenWidth = 800;
  settings.screenHeight = 600;
  settings.framesPerSecond = 30;
  settings.debugRun = true;
  return kestrum::programEntry(argc, argv, "Settings", gameMain, settings);
}

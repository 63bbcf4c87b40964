// A game that shows one picture (a green square in the top-left corner of a dark blue screen)
// frame after frame until the file its first argument names appears. With "reads-f12" as its
// second argument it tells the runtime that it reads F12 itself.
// Built against kestrum.h alone, as any game is.
#include <cstring>

#include "kestrum.h"

namespace {

kestrum::BasicString stopFile;

void gameMain() {
  using namespace kestrum;
  while (fileExists(stopFile) == 0.0) {
    drawRect(0, 0, 1023, 767, 0x400000);
    drawRect(0, 0, 63, 63, 0x00FF00);
    presentFrame();
  }
}

}  // namespace

int main(int argc, char** argv) {
  kestrum::ProgramSettings settings;
  settings.readsF12 = argc > 2 && std::strcmp(argv[2], "reads-f12") == 0;
  if (argc > 1) stopFile.assign(argv[1]);
  return kestrum::programEntry(argc, argv, "Screenshot", gameMain, settings);
}

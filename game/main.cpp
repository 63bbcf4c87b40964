// The quendalore program: the entry hands the title and the main routine to the runtime.
// KESTRUM_SCREENSHOT, when set, names a PNG or BMP file that receives the picture of the grid
// (scripts/run uses it to show the game's own window without a display).
#include <cstdlib>

#include "random_path.h"

int main(int argc, char** argv) {
  const char* screenshot = std::getenv("KESTRUM_SCREENSHOT");
  if (screenshot != nullptr) quendalore::screenshotPath.assign(screenshot);
  return kestrum::programEntry(argc, argv, "Quendalore", [] { quendalore::gameMain(); });
}

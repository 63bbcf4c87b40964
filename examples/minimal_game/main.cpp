// minimal_game: a Kestrum game in one file. The runtime owns the window and the frame loop:
// gameMain draws a frame, presents it and goes round. The arrow keys move the square; Escape
// (or closing the window) ends the game.
#include "kestrum.h"

namespace {

// Scan codes of the arrow keys.
constexpr double kLeft = 203;
constexpr double kRight = 205;
constexpr double kUp = 200;
constexpr double kDown = 208;

constexpr double kSide = 40;
constexpr double kStep = 4;

double clamp(double value, double least, double most) {
  return value < least ? least : value > most ? most : value;
}

void gameMain() {
  using namespace kestrum;
  double width = 0;
  double height = 0;
  getScreenSize(width, height);
  double x = (width - kSide) / 2;
  double y = (height - kSide) / 2;
  for (;;) {
    x = clamp(x + kStep * (keyDown(kRight) - keyDown(kLeft)), 0, width - kSide);
    y = clamp(y + kStep * (keyDown(kDown) - keyDown(kUp)), 0, height - kSide);
    drawText(BasicString("Arrows move the square. Escape ends."), 10, 10);
    drawRect(x, y, x + kSide - 1, y + kSide - 1, 0xF0C030);
    presentFrame();
  }
}

}  // namespace

int main(int argc, char** argv) {
  kestrum::ProgramSettings settings;
  settings.screenWidth = 640;
  settings.screenHeight = 480;
  return kestrum::programEntry(argc, argv, "minimal_game", gameMain, settings);
}

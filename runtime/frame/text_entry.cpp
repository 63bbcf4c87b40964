// The text entry: each frame is presented, one typed character taken, and the frozen screen
// and the text drawn again for the next frame.
// Needs: presentFrame, the renderer's background images, drawText, InputSystem, textToNumber.
#include "frame/text_entry.h"

#include <cmath>

#include "core/number_text.h"
#include "engine/engine_state.h"
#include "frame/frame_commands.h"
#include "gfx2d/backgrounds.h"
#include "gfx2d/gfx2d_commands.h"
#include "input/input_system.h"
#include "renderer/opengl_varizevu.h"

namespace kestrum {

namespace {

constexpr int kEntryBackground = 3;

void drawEntry(const std::string& shown, double x, double y) {
  if (engine.renderer != nullptr) drawBackground(*engine.renderer, kEntryBackground);
  drawText(BasicString(shown.c_str()), x, y);
}

}  // namespace

bool TextEntry::take(int character) {
  if (character == 10) return true;
  if (character == 8) {
    if (!text.empty()) text.pop_back();
  } else if (character != 0) {
    text.push_back(static_cast<char>(character));
  } else if (++idleFrames > kCursorIdleFrames) {
    cursorOn = !cursorOn;
    idleFrames = 0;
  }
  return false;
}

std::string TextEntry::shown() const { return cursorOn ? text + "_" : text; }

void inputText(BasicString& text, double x, double y) {
  TextEntry entry;
  entry.text = text.cString();
  if (engine.renderer != nullptr) grabBackground(*engine.renderer, kEntryBackground);
  drawEntry(entry.text, x, y);
  double left = std::trunc(x);
  double top = std::trunc(y);
  for (;;) {
    presentFrame();
    int character = engine.input != nullptr ? engine.input->readTypedCharacter() : 0;
    if (entry.take(character)) break;
    if (character != 0) text.assign(entry.text.c_str());
    drawEntry(entry.shown(), left, top);
  }
  if (engine.renderer != nullptr) engine.renderer->freeBackground(kEntryBackground);
}

void inputNumber(double& variable, double x, double y) {
  BasicString text;
  inputText(text, x, y);
  variable = textToNumber(text);
}

}  // namespace kestrum

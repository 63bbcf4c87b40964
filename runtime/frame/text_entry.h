// inputText and inputNumber: a one-line text entry drawn over a frozen picture of the screen.
// The screen is grabbed into background image 3, which is drawn under the text every frame
// and freed at the end. TextEntry is the entry's per-frame rule, apart from the drawing.
// Needs: frame presentation, the renderer's background images, the bitmap font, InputSystem,
// number text.
#pragma once

#include <string>

namespace kestrum {

// The cursor "_" toggles after this many idle frames in a row, counted past; typing does not
// reset the count.
inline constexpr int kCursorIdleFrames = 20;

struct TextEntry {
  std::string text;
  int idleFrames = 0;
  bool cursorOn = false;

  // One frame's typed character (0 for none). A line feed ends the entry (true); a backspace
  // removes the last character; anything else is appended.
  bool take(int character);
  // The text as drawn this frame: with "_" while the cursor is on.
  std::string shown() const;
};

}  // namespace kestrum

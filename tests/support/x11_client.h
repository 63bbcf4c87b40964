// Talking to the runtime's window from outside, as another X client or a person would:
// the window's X id, a window of another client to move the focus to, the close message of a
// window manager, and xdotool for keys and buttons.
#pragma once

#include <cstdint>
#include <string>

namespace kestrum::testing {

// The main window's X id.
uint64_t mainWindowId();
// A mapped window of another X client, for the focus to move to.
uint64_t createOtherClientWindow();
// Gives window the input focus and waits until the X server says it has it.
void focusWindow(uint64_t window);
// The message a window manager sends when the close button is pressed (WM_DELETE_WINDOW).
void sendDeleteWindow(uint64_t window);
// Runs "xdotool <arguments>"; the child fails when xdotool does.
void xdotool(const std::string& arguments);

}  // namespace kestrum::testing

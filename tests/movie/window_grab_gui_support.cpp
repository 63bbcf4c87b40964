// Reading the window through Xlib, and the delayed actions of the movie tests.
#include "window_grab_gui_support.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>

#include "support/game_child.h"
#include "support/x11_client.h"

namespace kestrum::testing {

Picture grabWindow(uint64_t window) {
  Display* display = XOpenDisplay(nullptr);
  require(display != nullptr, "X connection for the grab");
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  require(image != nullptr, "the window's image");
  Picture picture;
  picture.width = attributes.width;
  picture.height = attributes.height;
  // The buffer holds four bytes per pixel, row after row. The size is computed in size_t because
  // the first factor is cast before multiplying, so a 1024 by 768 window gives 3,145,728 bytes
  // without passing through int.
  picture.rgba.resize(static_cast<size_t>(picture.width) * picture.height * 4);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);  // 0xRRGGBB on the 24-bit screen
      // Red and blue trade places: the pixel 0x112233 (red 0x11, green 0x22, blue 0x33) becomes
      // 0x332211, with red in the low byte and blue in bits 16 to 23, while green stays in the
      // middle byte.
      uint32_t colour =
          static_cast<uint32_t>(((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16));
      picture.set(x, y, colour);
    }
  }
  // The image is freed before the display connection it came from is closed, and the picture keeps
  // its own copy of every pixel, so nothing X allocated outlives the call.
  XDestroyImage(image);
  XCloseDisplay(display);
  return picture;
}

Later::Later(double delayMs, std::function<void()> action)
    : thread_([delayMs, action = std::move(action)] {
        std::this_thread::sleep_for(
            std::chrono::microseconds(static_cast<long long>(delayMs * 1000.0)));
        action();
      }) {}

// Joining here makes a Later that goes out of scope wait for its action; a std::thread that is
// still joinable when destroyed would end the program.
Later::~Later() { join(); }

void Later::join() {
  // The joinable check lets join() be called by hand and then again by the destructor without
  // joining twice.
  if (thread_.joinable()) thread_.join();
}

void tapKey(const char* key) {
  // Both steps run in one shell command, so the key stays down for the 0.1 s sleep. The key text
  // goes into the command as given.
  runCommand(std::string("xdotool keydown ") + key + "; sleep 0.1; xdotool keyup " + key);
}

void clickLeft() {
  runCommand("xdotool mousemove 500 400 mousedown 1; sleep 0.1; xdotool mouseup 1");
}

bool rowIs(const Picture& picture, int y, int x0, int x1, uint32_t colour, int tolerance) {
  auto channel = [](uint32_t value, int shift) {
    return static_cast<int>((value >> shift) & 0xFF);
  };
  for (int x = x0; x < x1; ++x) {
    auto actual = static_cast<uint32_t>(picture.colourAt(x, y));
    // Only the three low bytes are compared; the top byte is not checked. With colour 0x102030 and
    // tolerance 2, a pixel 0x122030 passes (delta 2) and 0x132030 fails (delta 3). When x0 is not
    // below x1, the loop never runs and the row counts as matching.
    for (int shift : {0, 8, 16}) {
      int delta = channel(actual, shift) - channel(colour, shift);
      if (delta > tolerance || delta < -tolerance) return false;
    }
  }
  return true;
}

}  // namespace kestrum::testing

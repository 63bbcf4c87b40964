// What the runtime's window shows on the X server, read as another X client would (the back
// buffer cannot be read while a movie holds the frame loop), and the timed actions of a person
// in front of it, run on a thread of the test child while the game thread is inside a command.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>

#include "support/pictures.h"

namespace kestrum::testing {

// The window's client area as the X server has it.
Picture grabWindow(uint64_t window);

// Runs action on its own thread after delayMs; join() waits for it.
class Later {
 public:
  Later(double delayMs, std::function<void()> action);
  ~Later();
  void join();

 private:
  std::thread thread_;
};

// A key tap and a left click as a person makes them: down, a short hold, up.
void tapKey(const char* key);
void clickLeft();

// True when every pixel of row y (x from x0 to x1 - 1) is within tolerance of colour.
bool rowIs(const Picture& picture, int y, int x0, int x1, uint32_t colour, int tolerance);

}  // namespace kestrum::testing

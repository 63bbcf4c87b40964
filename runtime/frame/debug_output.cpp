// debugPrint and debugBreak on the platform's debug channel. A break hides the window while
// the debugger has the text, then brings it back and clears the pause, since the debugger
// may have held the program with the focus elsewhere.
// Needs: EngineState, platform debug channel and window.
#include "frame/debug_output.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/number_conversion.h"
#include "engine/engine_state.h"
#include "frame/frame_commands.h"
#include "input/input_lifecycle.h"
#include "platform/debug_channel.h"
#include "platform/window.h"

namespace kestrum {

namespace {}  // namespace

std::string breakText(int32_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "BP%x", static_cast<unsigned>(static_cast<uint32_t>(number)));
  return text;
}

void debugPrint(const BasicString& text) {
  if (!platform::debuggerAttached()) return;
  std::string message = "TX";
  message.append(text.cString(), text.length);
  platform::writeDebugChannel(message.data(), message.size());
}

void debugBreak(double number) {
  if (!platform::debuggerAttached()) return;
  std::string message = breakText(truncateLikeX86(number));
  platform::hideWindow(engine.windowHandle);
  platform::writeDebugChannel(message.data(), message.size());
  platform::showWindow(engine.windowHandle);
  platform::raiseWindow(engine.windowHandle);
  engine.paused = 0;
  input::refreshAfterBreak();
}

}  // namespace kestrum

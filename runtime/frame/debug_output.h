// The two debug texts a debugger receives: debugPrint ("TX" + text) and debugBreak ("BP" + the
// number in lower-case hexadecimal; commands in frame_commands.h). With no debugger attached
// both do nothing.
// Needs: BasicString, the platform's debug channel and window.
#pragma once

#include <cstdint>
#include <string>

namespace kestrum {

// The break text for a number: "BP" + lower-case hex without leading zeros.
std::string breakText(int32_t number);

}  // namespace kestrum

// The two debug texts a debugger receives: debugPrint ("TX" + text) and debugBreak ("BP" + the
// number in lower-case hexadecimal). With no debugger attached both do nothing.
// Needs: BasicString, the platform's debug channel and window.
#pragma once

#include <string>

#include "core/basic_string.h"

namespace kestrum {

void debugPrint(const BasicString& text);

// number is truncated to a 32-bit integer; negatives are sent as their two's complement.
void debugBreak(double number);

// The break text for a number: "BP" + lower-case hex without leading zeros.
std::string breakText(int32_t number);

}  // namespace kestrum

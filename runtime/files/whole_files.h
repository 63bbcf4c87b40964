// Whole-file helpers, the current directory and the platform query of the game program.
// Names are used as the game gives them (backslashes separate folders, any letter case).
// Needs: BasicString, platform file access, folders and system information.
#pragma once

#include "core/basic_string.h"

namespace kestrum {

// The "ID" text for a 32-bit serial number: the serial with a fixed mask applied, its bytes
// from the lowest to the highest as two upper-case hexadecimal digits each.
BasicString machineIdText(uint32_t serial);

}  // namespace kestrum

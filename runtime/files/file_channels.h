// File channels: eight numbered channels (0 to 7) for sequential binary and text input and
// output. Numbers are stored little-endian with no headers or separators: byte 1, word 2, long
// 4 and real 8 bytes; texts as their bytes, lines as their bytes and "\r\n".
// A channel number outside 0 to 7 stops the program with error 7; a read or write on a channel
// without a file, or one that moves fewer bytes than asked, stops it with error 3.
// Needs: BasicString, platform file access and folders, the program stop.
#pragma once

#include "core/basic_string.h"

namespace kestrum {

inline constexpr int kChannelCount = 8;

}  // namespace kestrum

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

// Closes the channel if it is open, then opens path: for reading when mode is not 0 (an
// existing file), else for writing (created, or emptied when it exists). 1 when a file was
// opened, else 0 with the channel left empty. Never raises error 3.
double openChannel(double channel, const BasicString& path, double mode);
void closeChannel(double channel);
// 1 when the channel has no file or no byte is left to read, else 0. A channel number outside
// 0 to 7 has no file, so it gives 1 without stopping the program.
double channelAtEnd(double channel);

// Readers store what they read in value. Byte, word and long are unsigned.
void readByte(double channel, double& value);
void readWord(double channel, double& value);
void readLong(double channel, double& value);
void readReal(double channel, double& value);
// count bytes (none when count <= 0, after the channel number was checked); the text ends at
// the first zero byte among them.
void readText(double channel, BasicString& text, double count);
// Up to the next line feed, read in 1024-byte blocks: a longer line arrives in pieces of 1024
// bytes. A carriage return before the line feed is dropped. Error 3 at the end of the file.
void readLine(double channel, BasicString& text);

// Writers truncate the value toward zero and keep the low 8, 16 or 32 bits; a long is stored as
// a signed 32-bit integer, so -1 reads back as 4294967295.
void writeByte(double channel, double value);
void writeWord(double channel, double value);
void writeLong(double channel, double value);
void writeReal(double channel, double value);
void writeText(double channel, const BasicString& text);
void writeLine(double channel, const BasicString& text);

}  // namespace kestrum

// The game's file commands: numbered channels, the line-numbered file, whole files and folders,
// directory listings, key-value files, and the media archives. Names are game file names:
// backslashes separate folders, and a name that does not exist as written is found in any case.
// Numbers are truncated toward zero; a channel outside 0 .. 7 is runtime error 7.
#pragma once

#include "core/basic_array.h"
#include "core/basic_string.h"

namespace kestrum {

// --- Channels: eight numbered files open at once (0 to 7), every number stored little-endian -----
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

// --- The line-numbered file: 256 lines of one file kept in memory, written back when changed -----
// The line's text without trailing control bytes; "NO_FILE" when the file could not be
// loaded (error 3 recorded), "NO_DATA" for an empty line or an index outside 0 to 255 (error 7
// recorded). The program goes on in every case.
BasicString readFileLine(const BasicString& name, double line);
// textToNumber of readFileLine, so 0 for a missing file or line.
double readFileLineNumber(const BasicString& name, double line);
// Stores text (up to its first zero byte, cut to 1023 bytes) as the line. An index outside 0 to 255
// records error 7 and writes nothing. A file that could not be loaded is created by the write-back.
void writeFileLine(const BasicString& name, double line, const BasicString& text);
void writeFileLineNumber(const BasicString& name, double line, double value);

// --- Whole files, folders and the platform -------------------------------------------------------
// The size in bytes (low 32 bits) of a file that can be opened for reading, else 0.
double fileSize(const BasicString& name);
// 1 when the file can be opened for reading (a folder cannot), else 0.
double fileExists(const BasicString& name);
// 1 when the file was deleted, else 0.
double deleteFile(const BasicString& name);
// Copies source to destination in 4096-byte chunks; a chunk that cannot be moved whole ends the
// copy and deletes the destination. Copying a file onto itself does nothing.
void copyFile(const BasicString& source, const BasicString& destination);
// The current directory with slashes and exactly one trailing slash.
BasicString currentDirectory();
// 1 when the current directory became path, else 0.
double setCurrentDirectory(const BasicString& path);
// key is upper-cased in place, then: "" gives "LINUX", "ID" an 8-digit hexadecimal machine
// identifier, "DEVICE" "DESKTOP", "TIME" the local time as "2007-3-9 14:5:7"; anything else
// "NO_DATA".
BasicString platformInfo(BasicString& key);

// --- Directory listing ---------------------------------------------------------------------------
// Dimensions names to every folder of the current directory ("." and ".." included,
// unfiltered) followed by the files whose names match pattern. Returns
// files + 65536 * folders. A directory that cannot be read gives 0 and an emptied array.
double listDirectory(const BasicString& pattern, BasicStringArray& names);

// --- Key-value files: sections of "key=value" lines, written back when changed -------------------
// Loads a key-value file (a media name) as the store; the one before is written back first
// when it changed.
void openKeyValueFile(const BasicString& name);
BasicString readKeyValue(const BasicString& section, const BasicString& key);
void writeKeyValue(const BasicString& section, const BasicString& key, const BasicString& value);
// Writes the store back when it is dirty and has a file name; the old file is replaced whole
// or, when the write fails, left as it was. The dirty flag stays as it is.
void saveKeyValueFile();

// --- The packed media archives every loader reads from -------------------------------------------
// Resets both resolvers and names their archives (an empty text for none).
void setMediaArchives(const BasicString& generalPath, const BasicString& moviePath);

}  // namespace kestrum

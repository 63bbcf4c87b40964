// Whole-file helpers, the current directory and the platform query of the game program.
// Names are used as the game gives them (backslashes separate folders, any letter case).
// Needs: BasicString, platform file access, folders and system information.
#pragma once

#include "core/basic_string.h"

namespace kestrum {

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

// The "ID" text for a 32-bit serial number: the serial with a fixed mask applied, its bytes
// from the lowest to the highest as two upper-case hexadecimal digits each.
BasicString machineIdText(uint32_t serial);

}  // namespace kestrum

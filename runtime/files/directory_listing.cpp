// listDirectory and its wildcard matcher. The matcher is the usual single-backtrack one:
// only the last "*" is remembered, which is exact for "*" and "?" alone.
// Needs: the platform's folder listing, array dimensioning.
#include "files/directory_listing.h"

#include <string>
#include <vector>

#include "core/ascii_case.h"
#include "files/files_commands.h"
#include "platform/directory_listing.h"

namespace kestrum {

namespace {

bool bytesMatch(char nameByte, char patternByte) {
  if (patternByte == '?') return nameByte != '.';
  return sameLetterIgnoringCase(nameByte, patternByte);
}

}  // namespace

bool matchesWildcard(const char* name, const char* pattern) {
  const char* starPattern = nullptr;  // just after the last "*" seen
  const char* starName = nullptr;     // where the name stood when that "*" matched
  while (*name != 0) {
    if (*pattern == '*') {
      while (*pattern == '*') ++pattern;
      if (*pattern == 0) return true;
      starPattern = pattern;
      starName = name;
    } else if (*pattern != 0 && bytesMatch(*name, *pattern)) {
      ++name;
      ++pattern;
    } else if (starPattern != nullptr) {
      pattern = starPattern;
      name = ++starName;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == 0;
}

double listDirectory(const BasicString& pattern, BasicStringArray& names) {
  std::vector<platform::FolderEntry> entries;
  platform::listFolder(".", entries);

  std::vector<const std::string*> folders;
  std::vector<const std::string*> files;
  for (const platform::FolderEntry& entry : entries) {
    if (entry.isFolder) {
      folders.push_back(&entry.name);
    } else if (matchesWildcard(entry.name.c_str(), pattern.cString())) {
      files.push_back(&entry.name);
    }
  }

  double total = static_cast<double>(folders.size() + files.size());
  dimension(names, total);
  int32_t index = 0;
  for (const std::string* name : folders) elementAt(names, index++).assign(name->c_str());
  for (const std::string* name : files) elementAt(names, index++).assign(name->c_str());
  return static_cast<double>(files.size()) + 65536.0 * static_cast<double>(folders.size());
}

}  // namespace kestrum

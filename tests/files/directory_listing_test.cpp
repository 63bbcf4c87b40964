// listDirectory and its wildcard matcher.
#include "files/directory_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "files/files_commands.h"
#include "support/scratch_folder.h"

namespace kestrum {
namespace {

namespace fs = std::filesystem;
using testing::writeBytes;

// '*' matches any run of bytes, including none. '?' matches exactly one byte that is not a dot.
// ASCII letters match regardless of case, and the whole name must be consumed.
TEST(MatchesWildcard, TableOfPatterns) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  // For "abcabd" against "*abd", the first try of "abd" at offset 0 fails at 'c'. The matcher must
  // then let '*' absorb more bytes and retry further on.
  const Case cases[] = {
      {"a.txt", "*.TXT", true},
      {"b.png", "*.TXT", false},
      {"a.txt", "?.txt", true},
      {"ab.txt", "?.txt", false},
      {"a.", "??", false},  // "?" never matches a dot
      {"ab", "??", true},
      {"a", "??", false},
      {"", "*", true},
      {"", "", true},
      {"x", "", false},
      {"anything", "*", true},
      {"anything", "***", true},
      {"abcabd", "*abd", true},  // needs the retry after "*"
      {"abcab", "*ab*ab", true},
      {"mississippi", "m*iss*ppi", true},
      {"mississippi", "m*iss*ppx", false},
      {"readme", "read", false},  // no "*": a mismatch is final
      {"READ.ME", "read.me", true},
      {"save1.dat", "save?.*", true},
      {"save.dat", "save?.*", false},
      {"\xe9t\xe9.txt", "\xc9*.txt", false},  // only ASCII letters fold
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchesWildcard(c.name, c.pattern), c.matches) << c.name << " vs " << c.pattern;
  }
}

class ListDirectoryTest : public testing::ScratchFolderTest {};

// The names are copied in array order, from index 0 up to size1.
std::vector<std::string> namesOf(const BasicStringArray& array) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < array.size1; ++i) names.push_back(elementAt(array, i).cString());
  return names;
}

TEST_F(ListDirectoryTest, FoldersComeFirstUnfilteredThenMatchingFiles) {
  writeBytes(folder / "a.txt", "");
  writeBytes(folder / "b.png", "");
  writeBytes(folder / "C.TXT", "");
  fs::create_directory(folder / "data");
  fs::create_symlink(folder / "data", folder / "link-to-data");
  BasicStringArray names;
  // The result packs two counts: matching files plus 65536 times the folder count. Here that is 2
  // files and 4 folders, where ".", "..", "data" and the symlink to it count as folders.
  EXPECT_EQ(listDirectory("*.TXT", names), 2 + 65536.0 * 4);
  std::vector<std::string> listed = namesOf(names);
  ASSERT_EQ(listed.size(), 6u);
  // Folders come first and ignore the pattern, and matching files follow. Order within each group
  // is not fixed, so each group is compared as a set.
  std::set<std::string> folders(listed.begin(), listed.begin() + 4);
  EXPECT_EQ(folders, (std::set<std::string>{".", "..", "data", "link-to-data"}));
  std::set<std::string> files(listed.begin() + 4, listed.end());
  EXPECT_EQ(files, (std::set<std::string>{"a.txt", "C.TXT"}));
}

TEST_F(ListDirectoryTest, TheCountFromTheExample) {
  writeBytes(folder / "a.txt", "");
  writeBytes(folder / "b.png", "");
  fs::create_directory(folder / "data");
  BasicStringArray names;
  // a.txt is the one matching file and there are 3 folders, so the file sits at index 3 right
  // after them.
  EXPECT_EQ(listDirectory("*.TXT", names), 1 + 65536.0 * 3);
  EXPECT_EQ(std::string(elementAt(names, 3).cString()), "a.txt");
}

TEST_F(ListDirectoryTest, AnUnreadableDirectoryGivesAnEmptyList) {
  fs::create_directory(folder / "gone");
  fs::current_path(folder / "gone");
  fs::remove(folder / "gone");
  BasicStringArray names;
  dimension(names, 3);
  // With the current directory deleted, listing fails, gives 0 and shrinks the array to size 0
  // although it was dimensioned to 3.
  EXPECT_EQ(listDirectory("*", names), 0.0);
  EXPECT_EQ(names.size1, 0);
  // The current directory is moved back to the scratch folder so the deleted folder is no longer
  // current.
  fs::current_path(folder);
}

}  // namespace
}  // namespace kestrum

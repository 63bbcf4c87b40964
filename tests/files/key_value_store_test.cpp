// The key-value store: parsing as stored files rely on it, lookups, changes and removals, and
// the write-back when another file is opened or the program ends.
#include "files/key_value_store.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine_commands.h"
#include "files/files_commands.h"
#include "files/media_archive.h"
#include "files/media_resolver.h"
#include "frame/frame_commands.h"
#include "frame/program_stop.h"
#include "support/scratch_folder.h"

namespace kestrum {
namespace {

using testing::readBytes;
using testing::writeBytes;

// Each test runs in the scratch folder named by `folder`, so the bare file names handed to the
// store are read and written there.
class KeyValueStoreTest : public testing::ScratchFolderTest {};

// Copies exactly `length` bytes instead of stopping at a zero byte, so the comparison sees every
// byte the value holds.
std::string text(const BasicString& value) { return std::string(value.cString(), value.length); }

// Looks up in whichever file `openKeyValueFile` opened last.
std::string read(const char* section, const char* key) { return text(readKeyValue(section, key)); }

TEST_F(KeyValueStoreTest, TheSingleSeparatorByteAndCaseBlindLookups) {
  writeBytes(folder / "video.ini", "[Video]\r\nWidth=800\r\nHeight = 600\r\n");
  openKeyValueFile("video.ini");
  // Section and key names match whatever their case.
  EXPECT_EQ(read("video", "width"), "800");
  // Only one byte after the key is taken as the separator. In "Height = 600" the key ends at the
  // first blank, that blank is the separator, and "= 600" is the value.
  EXPECT_EQ(read("Video", "Height"), "= 600");
  // A missing section and a missing key both give "NO_DATA".
  EXPECT_EQ(read("Audio", "Width"), "NO_DATA");
  EXPECT_EQ(read("Video", "Depth"), "NO_DATA");
}

TEST_F(KeyValueStoreTest, ParsingTable) {
  struct Case {
    const char* name;
    std::string file;
    std::string stored;  // the store written back in the file format
  };
  // Each stored form uses CRLF line ends, whatever the file used. An entry whose value is empty or
  // only blanks is dropped, while one whose value is only control bytes keeps its key with an
  // empty value.
  const Case cases[] = {
      {"a header without entries vanishes", "[Empty]\n", ""},
      {"entries before any header", "a=1\n[S]\nb=2\n", "[]\r\na=1\r\n[S]\r\nb=2\r\n"},
      {"an empty header only renames what follows", "[A]\n[]\nk=v\n", "[A]\r\nk=v\r\n"},
      {"names end at the first blank", "[My Section]\nk=v\n", "[My]\r\nk=v\r\n"},
      {"a bracket after the name", "[ Name] extra\nk=v\n", "[Name]\r\nk=v\r\n"},
      {"comments, blank lines, lines without a value",
       "; note\n  ;k=v\n\n[S]\nnovalue\nempty=\nblank=   \r\nk=v\n", "[S]\r\nk=v\r\n"},
      {"a blank or a tab as the separator", "[S]\nk v\nt\t\tw\n", "[S]\r\nk=v\r\nt=w\r\n"},
      {"trailing controls go, high bytes stay", "[S]\nname=Jos\xc3\xa9\t\x01\nx=y \r\n",
       "[S]\r\nname=Jos\xc3\xa9\r\nx=y \r\n"},
      {"a zero byte ends the line", std::string("[S]\nk=v\0hidden\n", 15), "[S]\r\nk=v\r\n"},
      {"no final line feed", "[S]\nk=v", "[S]\r\nk=v\r\n"},
      {"a long line is read whole", "[S]\nk=" + std::string(3000, 'x') + "\nj=2\n",
       "[S]\r\nk=" + std::string(3000, 'x') + "\r\nj=2\r\n"},
      {"a long last line without a line feed", "[S]\nk=" + std::string(1500, 'x'),
       "[S]\r\nk=" + std::string(1500, 'x') + "\r\n"},
      {"a value of control bytes only keeps its key", "[S]\nh=\x01\x02\nt= \x1f\r\n",
       "[S]\r\nh=\r\nt=\r\n"},
      {"duplicate sections stay apart", "[S]\na=1\n[s]\na=2\n", "[S]\r\na=1\r\n[s]\r\na=2\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyValueStore store;
    // Parses into a local store, with no file involved. Formatting it back shows exactly what the
    // parse kept.
    parseKeyValueText(store, c.file.data(), c.file.size());
    EXPECT_EQ(formatKeyValueText(store), c.stored);
  }
}

TEST_F(KeyValueStoreTest, LongValuesAndEmptiedValuesSurviveASaveAndReload) {
  std::string longValue;
  // 5000 bytes cycling through the alphabet, so a shortened or shifted value shows up as a
  // mismatch.
  for (int i = 0; i < 5000; ++i) longValue += static_cast<char>('a' + i % 26);
  openKeyValueFile("long.ini");
  writeKeyValue("S", "long", longValue.c_str());
  writeKeyValue("S", "after", "1");
  // Opening another name writes the changed long.ini back. The reopen at 152 then reads it from
  // disk, not from memory.
  openKeyValueFile("other.ini");
  writeBytes(folder / "controls.ini", "[S]\nh=\x01\x02\n");
  openKeyValueFile("long.ini");
  EXPECT_EQ(read("S", "long"), longValue);
  EXPECT_EQ(read("S", "after"), "1");
  openKeyValueFile("controls.ini");
  EXPECT_EQ(read("S", "h"), "");  // the key is there, its value empty
}

TEST_F(KeyValueStoreTest, LookupsTakeTheFirstSectionAndKeyOfAName) {
  std::string file = "[S]\na=1\na=2\n[T]\nb=3\n[s]\nb=4\n";
  KeyValueStore store;
  parseKeyValueText(store, file.data(), file.size());
  // "a" appears twice in [S], and the first one, "a=1", is the one returned.
  EXPECT_EQ(text(lookupKeyValue(store, "s", "A")), "1");
  EXPECT_EQ(text(lookupKeyValue(store, "S", "b")), "NO_DATA");  // later "[s]" is not searched
  EXPECT_EQ(text(lookupKeyValue(store, "T", "b")), "3");
}

TEST_F(KeyValueStoreTest, AWrittenEntryIsSavedWhenAnotherFileIsOpened) {
  openKeyValueFile("player.ini");
  writeKeyValue("Player", "Name", "Ann");
  EXPECT_FALSE(std::filesystem::exists(folder / "player.ini"));  // nothing written yet
  openKeyValueFile("other.ini");
  // The write-back puts CRLF after the header and after each entry.
  EXPECT_EQ(readBytes(folder / "player.ini"), "[Player]\r\nName=Ann\r\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "other.ini"));  // a clean store is not saved
}

TEST_F(KeyValueStoreTest, ChangesAndRemovals) {
  writeBytes(folder / "s.ini", "[A]\nk1=1\nk2=2\nk3=3\n[B]\nx=1\n[C]\ny=1\n");
  openKeyValueFile("s.ini");
  writeKeyValue("a", "K2", "two");  // change
  writeKeyValue("A", "k1", "");     // removal moves the last entry into the gap
  writeKeyValue("A", "new", "");    // a new key is added even with an empty value
  writeKeyValue("D", "z", "1");     // a new section goes to the end
  writeKeyValue("A", "k9", "");     // still added: the key was not there
  writeKeyValue("b", "", "");       // section removal moves the last section into the gap
  saveKeyValueFile();
  // Traced: A starts as k1,k2,k3. The change gives k1,k2=two,k3. Removing k1 moves k3 into slot 0,
  // giving k3,k2. new and k9 are appended, and D follows C. Removing B moves D, the last section,
  // into its slot, so the order becomes A,D,C.
  EXPECT_EQ(readBytes(folder / "s.ini"),
            "[A]\r\nk3=3\r\nk2=two\r\nnew=\r\nk9=\r\n[D]\r\nz=1\r\n[C]\r\ny=1\r\n");
  EXPECT_EQ(keyValueStore().dirty, 1);  // saving leaves the flag alone
}

TEST_F(KeyValueStoreTest, RemovingASectionAloneIsNotWrittenBack) {
  writeBytes(folder / "s.ini", "[A]\nk=1\n[B]\nx=1\n");
  openKeyValueFile("s.ini");
  // An empty key removes the whole section.
  writeKeyValue("A", "", "");
  EXPECT_EQ(read("A", "k"), "NO_DATA");
  // Removing a section does not mark the store changed, so this open writes nothing back and s.ini
  // keeps its original bytes.
  openKeyValueFile("other.ini");
  EXPECT_EQ(readBytes(folder / "s.ini"), "[A]\nk=1\n[B]\nx=1\n");
}

TEST_F(KeyValueStoreTest, NamesMayUseBackslashesAndAnyCase) {
  std::filesystem::create_directory(folder / "Config");
  writeBytes(folder / "Config" / "Game.INI", "[S]\nk=v\n");
  // The backslash and the other letter case still find Config/Game.INI.
  openKeyValueFile("config\\game.ini");
  EXPECT_EQ(read("S", "k"), "v");
  writeKeyValue("S", "k", "w");
  saveKeyValueFile();
  // The save goes to the name found on disk, not to a new lower-case file.
  EXPECT_EQ(readBytes(folder / "Config" / "Game.INI"), "[S]\r\nk=w\r\n");
}

TEST_F(KeyValueStoreTest, AFileFromTheMediaArchiveIsWrittenBackUnderItsOwnName) {
  std::vector<uint8_t> archive;
  std::string content = "[Options]\nMusic=1\n";
  // One entry, no carrier bytes, positive offsets.
  ASSERT_TRUE(
      buildMediaArchive({}, {{"options.ini", {content.begin(), content.end()}}}, false, archive));
  writeBytes(folder / "media.pak", std::string(archive.begin(), archive.end()));
  setMediaArchives("media.pak", "");
  openKeyValueFile("options.ini");
  EXPECT_EQ(read("Options", "Music"), "1");
  writeKeyValue("Options", "Music", "0");
  openKeyValueFile("other.ini");  // saves, and the next resolution removes the unpacked copy
  // The save lands under the plain name in the current folder, not at the temporary path the entry
  // was unpacked to.
  EXPECT_EQ(readBytes(folder / "options.ini"), "[Options]\r\nMusic=0\r\n");
  openKeyValueFile("options.ini");  // the saved file on disk now wins over the archive
  EXPECT_EQ(read("Options", "Music"), "0");
  setMediaArchives("", "");
}

TEST_F(KeyValueStoreTest, AFolderAsTheFileGivesAnEmptyStoreAndAFailedSaveKeepsIt) {
  std::filesystem::create_directory(folder / "dir.ini");
  openKeyValueFile("dir.ini");
  EXPECT_EQ(read("S", "k"), "NO_DATA");
  writeKeyValue("S", "k", "v");
  // Saving to a folder fails. The folder stays as it was, and the store keeps the written value in
  // memory.
  saveKeyValueFile();
  EXPECT_TRUE(std::filesystem::is_directory(folder / "dir.ini"));
  EXPECT_EQ(read("S", "k"), "v");
}

TEST_F(KeyValueStoreTest, AChangedStoreIsWrittenBackWhenTheProgramEnds) {
  // The block runs in a child process. The file is checked in this process after the child has
  // exited with 0.
  EXPECT_EXIT(
      {
        openKeyValueFile("end.ini");
        writeKeyValue("Save", "Level", "3");
        endProgram();
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(readBytes(folder / "end.ini"), "[Save]\r\nLevel=3\r\n");
}

}  // namespace
}  // namespace kestrum

// Media resolution: disk before archive, the tail match of entry names, the life of temporary
// files, disabling on a missing or foreign archive, and archives whose directory or entries
// lie about their sizes. Archives are built by the tests themselves.
#include "files/media_resolver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <lzo/lzo1x.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/files_commands.h"
#include "files/media_archive.h"
#include "support/whole_files.h"

namespace kestrum {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The same seed always gives the same bytes, so failures can be repeated.
Bytes randomBytes(size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  Bytes bytes(count);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(generator());
  return bytes;
}

using testing::writeBytes;

Bytes readBytes(const fs::path& path) { return testing::readByteVector(path); }

// Writes little-endian through an unsigned value, so -1 becomes FF FF FF FF.
void putInt32(Bytes& out, int32_t value) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

// One stored entry: the unpacked length field, then an LZO1X-1 stream of content.
Bytes packedEntry(const Bytes& content, int32_t announcedLength) {
  Bytes out;
  // The announced length is written as given, so it may disagree with the content.
  putInt32(out, announcedLength);
  // Room for the LZO1X worst case on input that does not compress: n + n/16 + 64 + 3. For 3003
  // bytes that is 3003 + 187 + 67 = 3257.
  Bytes stream(content.size() + content.size() / 16 + 67);
  std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
  lzo_uint packed = 0;
  lzo1x_1_compress(content.data(), content.size(), stream.data(), &packed, work.data());
  // Only the bytes the compressor actually produced are kept.
  out.insert(out.end(), stream.begin(), stream.begin() + static_cast<ptrdiff_t>(packed));
  return out;
}

// The fields are copied into a directory record unchecked, so a test can make them point anywhere.
struct RawEntry {
  std::string name;
  int32_t offset;
  int32_t size;
};

// An archive written field by field, so that a test can make any field lie: data, then the
// directory and its end marker, then the tag and dirOffset.
Bytes rawArchive(const Bytes& data, const std::vector<RawEntry>& entries, int32_t dirOffset) {
  Bytes out = data;
  for (const RawEntry& entry : entries) {
    // The name length is stored as one byte, which truncates for names over 255.
    out.push_back(static_cast<uint8_t>(entry.name.size()));
    out.insert(out.end(), entry.name.begin(), entry.name.end());
    putInt32(out, entry.offset);
    putInt32(out, entry.size);
  }
  out.push_back(0);
  out.insert(out.end(), {0x73, 0x62, 0x58});
  // Written as given. A positive value counts from the start of the archive.
  putInt32(out, dirOffset);
  return out;
}

class MediaResolverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One root per process, removed first, so leftovers from an earlier run cannot be counted.
    root = fs::temp_directory_path() / ("kestrum-media-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "tmp");
    // TMPDIR is redirected so that unpacked files land in root/tmp, where `temporaryFileCount`
    // sees them.
    previousTmp = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
    previousFolder = fs::current_path();
    // The disk lookup that comes before the archive searches the current folder, which is now
    // root.
    fs::current_path(root);
  }
  void TearDown() override {
    // The resolver is reset before leaving root, while its folders still exist.
    resetMediaResolver(resolver);
    fs::current_path(previousFolder);
    if (previousTmp.empty()) {
      ::unsetenv("TMPDIR");
    } else {
      ::setenv("TMPDIR", previousTmp.c_str(), 1);
    }
    fs::remove_all(root);
  }

  void useArchive(const Bytes& bytes) {
    writeBytes(root / "game.dat", bytes);
    // The reset clears a disabled state left by an earlier case.
    resetMediaResolver(resolver);
    resolver.archivePath = (root / "game.dat").string();
  }

  void useArchive(const std::vector<MediaArchiveInput>& inputs, bool negative,
                  const Bytes& carrier = {}) {
    Bytes archive;
    ASSERT_TRUE(buildMediaArchive(carrier, inputs, negative, archive));
    useArchive(archive);
  }

  size_t temporaryFileCount() const {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(root / "tmp"), fs::directory_iterator()));
  }

  fs::path root;
  std::string previousTmp;
  fs::path previousFolder;
  MediaResolver resolver;
};

TEST_F(MediaResolverTest, UnpacksEveryEntryByteForByteWithEitherOffsetSign) {
  const std::vector<MediaArchiveInput> inputs = {
      {"hero.png", textBytes(std::string(5000, 'a') + "tail")},
      {"noise.bin", randomBytes(70000, 7)},
      {"empty.txt", {}},
  };
  for (bool negative : {false, true}) {
    SCOPED_TRACE(negative ? "negative offsets" : "positive offsets");
    // The carrier bytes come first, so every entry offset is non-zero.
    useArchive(inputs, negative, textBytes("a carrier program comes first"));
    for (const MediaArchiveInput& input : inputs) {
      std::string out;
      ASSERT_EQ(resolveMediaFile(resolver, input.name.c_str(), out), 1) << input.name;
      EXPECT_EQ(readBytes(out), input.bytes) << input.name;
      EXPECT_EQ(fs::path(out).parent_path(), root / "tmp");
      EXPECT_EQ(fs::path(out).filename().string().substr(0, 4), "~sbx");
      // The temporary name is "~sbx", two letters, then the entry name.
      EXPECT_EQ(fs::path(out).filename().string().substr(6), input.name);
      // The resolver records its temporary file so the next resolution can delete it.
      EXPECT_EQ(resolver.lastTemp, out);
    }
  }
}

TEST_F(MediaResolverTest, TemporaryNameCarriesOffsetAndSizeResidues) {
  // offset 27 gives B; offset 0 gives A, whatever the size.
  Bytes entry = packedEntry(textBytes("x"), 1);
  auto size = static_cast<int32_t>(entry.size());
  // 27 zero bytes before the first entry put it at offset 27. 27 % 26 = 1 gives letter B.
  Bytes data(27, 0);
  data.insert(data.end(), entry.begin(), entry.end());
  data.insert(data.end(), entry.begin(), entry.end());
  const char sizeLetter = static_cast<char>('A' + size % 26);
  useArchive(rawArchive(data, {{"a.txt", 27, size}, {"b.txt", 27 + size, size}},
                        static_cast<int32_t>(data.size())));
  std::string out;
  ASSERT_EQ(resolveMediaFile(resolver, "a.txt", out), 1);
  EXPECT_EQ(fs::path(out).filename().string(), std::string("~sbxB") + sizeLetter + "a.txt");
  ASSERT_EQ(resolveMediaFile(resolver, "b.txt", out), 1);
  EXPECT_EQ(fs::path(out).filename().string(),
            std::string("~sbx") + static_cast<char>('A' + (27 + size) % 26) + sizeLetter + "b.txt");
}

TEST_F(MediaResolverTest, EntryNamesMatchTheTailOfTheRequestIgnoringCase) {
  useArchive({{"hero.png", textBytes("plain")}, {"gfx/Map.txt", textBytes("in folder")}}, false);
  struct Case {
    const char* request;
    int expected;
  };
  // A request matches when it ends with a stored name, case aside. "data/gfx/map.TXT" ends with
  // "gfx/Map.txt". "map.txt" is shorter than that name, and "gfx\\map.txt" differs in its
  // separator byte.
  const Case cases[] = {
      {"hero.png", 1}, {"gfx/HERO.PNG", 1}, {"C:\\game\\hero.png", 1},
      {"ero.png", 0},  {"hero.png2", 0},    {"data/gfx/map.TXT", 1},
      {"map.txt", 0},  {"gfx\\map.txt", 0},
  };
  for (const Case& c : cases) {
    std::string out = "untouched";
    EXPECT_EQ(resolveMediaFile(resolver, c.request, out), c.expected) << c.request;
    if (c.expected == 0) {
      // A miss clears the output.
      EXPECT_EQ(out, "") << c.request;
    }
  }
  EXPECT_EQ(resolver.enabled, 1);  // names not in the directory never disable the archive
}

TEST_F(MediaResolverTest, FileOnDiskWinsOverArchiveEntry) {
  useArchive({{"hero.png", textBytes("archived")}}, false);
  writeBytes(root / "hero.png", textBytes("on disk"));
  std::string out;
  ASSERT_EQ(resolveMediaFile(resolver, "hero.png", out), 1);
  EXPECT_EQ(readBytes(out), textBytes("on disk"));
  // A hit on disk unpacks nothing.
  EXPECT_TRUE(resolver.lastTemp.empty());
  EXPECT_EQ(temporaryFileCount(), 0u);
}

TEST_F(MediaResolverTest, NextResolutionDeletesThePreviousTemporaryFile) {
  useArchive({{"a.txt", textBytes("first")}, {"b.txt", textBytes("second")}}, false);
  writeBytes(root / "loose.txt", textBytes("loose"));
  std::string first;
  ASSERT_EQ(resolveMediaFile(resolver, "a.txt", first), 1);
  std::string second;
  ASSERT_EQ(resolveMediaFile(resolver, "b.txt", second), 1);
  // Resolving b deleted a's temporary file.
  EXPECT_FALSE(fs::exists(first));
  std::string third;
  ASSERT_EQ(resolveMediaFile(resolver, "loose.txt", third), 1);  // found on disk
  // A hit on disk still deletes the previous temporary file.
  EXPECT_FALSE(fs::exists(second));
  EXPECT_EQ(temporaryFileCount(), 0u);
}

TEST_F(MediaResolverTest, NameMayLiveInTheOutputBuffer) {
  useArchive({{"hero.png", textBytes("archived")}}, false);
  BasicString path("gfx\\hero.png");
  // The BasicString form writes the result back over the name it was given.
  ASSERT_EQ(resolveMediaFile(resolver, path), 1);
  EXPECT_EQ(readBytes(path.cString()), textBytes("archived"));
  std::string inPlace = "hero.png";
  // The name points into `out` itself, so the call must finish reading it before overwriting
  // `out`.
  ASSERT_EQ(resolveMediaFile(resolver, inPlace.c_str(), inPlace), 1);
  EXPECT_EQ(readBytes(inPlace), textBytes("archived"));
}

TEST_F(MediaResolverTest, MissingOrForeignArchiveDisablesTheResolverUntilReset) {
  Bytes valid;
  ASSERT_TRUE(buildMediaArchive({}, {{"a.txt", textBytes("A")}}, false, valid));
  Bytes foreign = valid;
  // Changes the first of the three tag bytes.
  foreign[foreign.size() - 7] = 'S';
  struct Case {
    const char* what;
    bool exists;
    Bytes bytes;
  };
  const Case cases[] = {{"missing", false, {}}, {"foreign tag", true, foreign}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetMediaResolver(resolver);
    fs::remove(root / "game.dat");
    if (c.exists) writeBytes(root / "game.dat", c.bytes);
    resolver.archivePath = (root / "game.dat").string();
    std::string out = "untouched";
    EXPECT_EQ(resolveMediaFile(resolver, "a.txt", out), 0);
    // Once the resolver is disabled, a miss leaves the output untouched, unlike the cleared output
    // at 810.
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(resolver.enabled, 0);
    // A valid archive put in its place is not consulted again in this run.
    writeBytes(root / "game.dat", valid);
    // The disabled state outlives the good file now at the same path.
    EXPECT_EQ(resolveMediaFile(resolver, "a.txt", out), 0);
    EXPECT_EQ(out, "untouched");
  }
  // A reset enables it again.
  std::string keepPath = resolver.archivePath;
  resetMediaResolver(resolver);
  // The path is put back after the reset so the same file is tried again.
  resolver.archivePath = keepPath;
  std::string out;
  EXPECT_EQ(resolveMediaFile(resolver, "a.txt", out), 1);
}

TEST_F(MediaResolverTest, FolderAsArchiveDisablesTheResolver) {
  // Start-up names the program's folder as the archive: the first miss on disk disables it.
  resolver.archivePath = root.string();
  std::string out = "untouched";
  EXPECT_EQ(resolveMediaFile(resolver, "nothing.png", out), 0);
  EXPECT_EQ(resolver.enabled, 0);
  EXPECT_EQ(out, "untouched");
}

TEST_F(MediaResolverTest, ShortTrailerFailsWithoutDisabling) {
  // Three bytes are shorter than the 7-byte tag-and-offset trailer. The resolution fails, but the
  // archive is not disabled.
  useArchive(Bytes{0x73, 0x62, 0x58});
  std::string out = "untouched";
  EXPECT_EQ(resolveMediaFile(resolver, "a.txt", out), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(resolver.enabled, 1);
}

TEST_F(MediaResolverTest, EmptyNameGivesNothing) {
  std::string out = "untouched";
  EXPECT_EQ(resolveMediaFile(resolver, "", out), 0);
  EXPECT_EQ(out, "");
  out = "untouched";
  // A null name behaves like an empty one.
  EXPECT_EQ(resolveMediaFile(resolver, nullptr, out), 0);
  EXPECT_EQ(out, "");
}

// Archives that lie: every one must fail the resolution with 0 and leave no temporary file.
TEST_F(MediaResolverTest, DamagedEntriesAndDirectoriesFailTheResolution) {
  const Bytes content = textBytes(std::string(3000, 'q') + "end");
  const Bytes entry = packedEntry(content, static_cast<int32_t>(content.size()));
  const auto size = static_cast<int32_t>(entry.size());
  Bytes corrupt = entry;
  // Index 6 lies past the 4-byte length field, inside the stream. A second byte near the end is
  // damaged too.
  corrupt[6] ^= 0xFF;
  corrupt[corrupt.size() - 2] ^= 0x5A;
  // The length is announced one byte short, so the stream unpacks past it.
  Bytes shortByOne = packedEntry(content, static_cast<int32_t>(content.size()) - 1);

  // A name length of 200 with only "a.txt" and the trailer after it.
  Bytes cutDirectory = entry;
  // The record claims a 200-byte name, but only 5 name bytes and the trailer follow.
  cutDirectory.push_back(200);
  cutDirectory.insert(cutDirectory.end(), {'a', '.', 't', 'x', 't', 0x73, 0x62, 0x58});
  // dirOffset is the entry size, so it points at the 200 byte.
  putInt32(cutDirectory, size);

  struct Case {
    const char* what;
    Bytes archive;
  };
  // With data starting at 0, the directory begins where the single entry ends.
  const int32_t dir = size;  // the directory follows the one entry
  const Case cases[] = {
      {"offset past the end", rawArchive(entry, {{"a.txt", 1 << 20, size}}, dir)},
      {"size past the end", rawArchive(entry, {{"a.txt", 0, size + 100}}, dir)},
      {"negative offset from the start", rawArchive(entry, {{"a.txt", -5, size}}, dir)},
      {"negative size", rawArchive(entry, {{"a.txt", 0, -1}}, dir)},
      {"size below the length field", rawArchive(entry, {{"a.txt", 0, 3}}, dir)},
      {"negative unpacked length", rawArchive(packedEntry(content, -1), {{"a.txt", 0, size}}, dir)},
      {"absurd unpacked length",
       rawArchive(packedEntry(content, INT32_MAX), {{"a.txt", 0, size}}, dir)},
      {"corrupt stream", rawArchive(corrupt, {{"a.txt", 0, size}}, dir)},
      {"stream longer than announced", rawArchive(shortByOne, {{"a.txt", 0, size}}, dir)},
      {"directory past the end", rawArchive(entry, {{"a.txt", 0, size}}, 1 << 24)},
      {"directory before the start", rawArchive(entry, {{"a.txt", 0, size}}, -(1 << 24))},
      {"directory entry cut off", cutDirectory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    useArchive(c.archive);
    std::string out = "untouched";
    EXPECT_EQ(resolveMediaFile(resolver, "a.txt", out), 0);
    // A failed resolution clears the output and leaves no partly written temporary file behind.
    EXPECT_EQ(out, "");
    EXPECT_EQ(temporaryFileCount(), 0u);
  }
  // The same entry told the truth resolves, so the cases above fail for their lie alone.
  useArchive(rawArchive(entry, {{"a.txt", 0, size}}, dir));
  std::string out;
  ASSERT_EQ(resolveMediaFile(resolver, "a.txt", out), 1);
  EXPECT_EQ(readBytes(out), content);
}

TEST_F(MediaResolverTest, SpareBytesAfterACompleteStreamAreIgnored) {
  const Bytes content = textBytes(std::string(3000, 'q') + "end");
  for (size_t spare : {1u, 3u, 100u}) {
    SCOPED_TRACE(spare);
    Bytes entry = packedEntry(content, static_cast<int32_t>(content.size()));
    // Padding after the end of the stream, still counted in the entry size.
    entry.insert(entry.end(), spare, 0x11);
    const auto size = static_cast<int32_t>(entry.size());
    useArchive(rawArchive(entry, {{"a.txt", 0, size}}, size));
    std::string out;
    ASSERT_EQ(resolveMediaFile(resolver, "a.txt", out), 1);
    EXPECT_EQ(readBytes(out), content);
  }
}

TEST_F(MediaResolverTest, StoredNamesCannotLeaveTheTemporaryFolder) {
  // Stored names with parent steps, an absolute path and backslashes.
  const char* names[] = {"../escape.txt", "/abs.txt", "..\\..\\win.txt", "deep/../../x.txt"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    useArchive({{name, textBytes("payload")}}, false);
    std::string out;
    // The request repeats the stored name, so the tail match finds it.
    ASSERT_EQ(resolveMediaFile(resolver, name, out), 1);
    // The result stays directly in root/tmp whatever the stored name holds.
    EXPECT_EQ(fs::path(out).parent_path(), root / "tmp");
    EXPECT_EQ(readBytes(out), textBytes("payload"));
  }
  EXPECT_FALSE(fs::exists(root / "escape.txt"));
  EXPECT_FALSE(fs::exists("/abs.txt"));
}

// Run as another user (nobody): resolves name and exits 0 when the resolution failed.
[[noreturn]] void resolveAsAnotherUser(MediaResolver& resolver, const char* name) {
  // 65534 is taken as the unprivileged user and group. Exit code 2 reports that dropping to them
  // failed.
  if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(2);
  std::string out;
  std::_Exit(resolveMediaFile(resolver, name, out) == 0 ? 0 : 1);
}

TEST_F(MediaResolverTest, ALinkPlantedAtTheTemporaryNameIsNeverWrittenThrough) {
  // chown, symlink and switching user all need root.
  if (::geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
  useArchive({{"save.ini", textBytes("unpacked")}}, false);
  std::string temporary;
  // This learns the exact temporary name the entry unpacks to.
  ASSERT_EQ(resolveMediaFile(resolver, "save.ini", temporary), 1);
  // The reset is followed by restoring the path, so the next resolution reads the archive afresh.
  resetMediaResolver(resolver);
  resolver.archivePath = (root / "game.dat").string();
  // The shared temporary folder: anyone creates, only a file's owner removes it. Someone else
  // has put a link at the name the entry unpacks to, aimed at a file of the player's.
  ::chmod((root / "tmp").c_str(), 01777);
  fs::path victim = root / "victim.txt";
  writeBytes(victim, textBytes("the player's own file"));
  // The file belongs to the user the resolution runs as, so opening it through the link would
  // succeed.
  ASSERT_EQ(::chown(victim.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::symlink(victim.c_str(), temporary.c_str()), 0);
  // The child must fail the resolution rather than write through the link.
  EXPECT_EXIT(resolveAsAnotherUser(resolver, "save.ini"), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(readBytes(victim), textBytes("the player's own file"));
  // The link is left in place, and the target's bytes are unchanged.
  EXPECT_TRUE(fs::is_symlink(temporary));
}

TEST_F(MediaResolverTest, SetMediaArchivesResetsBothResolvers) {
  Bytes archive;
  ASSERT_TRUE(buildMediaArchive({}, {{"a.txt", textBytes("A")}}, true, archive));
  writeBytes(root / "game.dat", archive);
  // The archive is named in upper case, while the file on disk is game.dat. The movie archive name
  // is empty.
  setMediaArchives(BasicString("GAME.DAT"), BasicString(""));
  std::string out;
  ASSERT_EQ(resolveMediaFile(generalMediaResolver(), "a.txt", out), 1);
  EXPECT_TRUE(fs::exists(out));
  // With no movie archive, the first miss disables the movie resolver.
  EXPECT_EQ(resolveMediaFile(movieMediaResolver(), "a.txt", out), 0);
  EXPECT_EQ(movieMediaResolver().enabled, 0);

  // Emptying both names resets both resolvers. The unpacked file is gone, both are enabled again,
  // and the path is cleared.
  setMediaArchives(BasicString(""), BasicString(""));
  EXPECT_EQ(temporaryFileCount(), 0u);
  EXPECT_EQ(generalMediaResolver().enabled, 1);
  EXPECT_EQ(movieMediaResolver().enabled, 1);
  EXPECT_TRUE(generalMediaResolver().archivePath.empty());
}

TEST_F(MediaResolverTest, FreeDeletesTheLastTemporaryFile) {
  MediaResolver* own = createMediaResolver();
  Bytes archive;
  ASSERT_TRUE(buildMediaArchive({}, {{"a.txt", textBytes("A")}}, false, archive));
  writeBytes(root / "game.dat", archive);
  // A relative path, found because the current folder is root.
  own->archivePath = "game.dat";
  std::string out;
  ASSERT_EQ(resolveMediaFile(*own, "a.txt", out), 1);
  // Freeing the resolver deletes the file it unpacked last.
  freeMediaResolver(own);
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace kestrum

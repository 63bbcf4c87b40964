// Library calls by name: one handle per lower-cased name, the retry under the name as written,
// failures that are not remembered, and the failure text of a debug run.
#include "frame/library_calls.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/engine_state.h"
#include "frame/frame_commands.h"
#include "support/whole_files.h"

namespace kestrum {
namespace {

namespace fs = std::filesystem;

using StrlenFunction = size_t (*)(const char*);

// Builds the text from exactly length bytes of the BasicString, so the comparisons below see what
// the call left in the name, without relying on a terminator.
std::string text(const BasicString& value) { return std::string(value.cString(), value.length); }

// The file the C library was loaded from, found through one of its functions.
std::string cLibraryPath() {
  Dl_info info{};
  // dladdr maps strlen's address to the shared object holding it; the symlinks made below point at
  // that file, so they load a real C library under new names.
  EXPECT_NE(::dladdr(reinterpret_cast<void*>(&std::strlen), &info), 0);
  return info.dli_fname;
}

class LibraryCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep folders of separate runs and tests apart, and
    // remove_all clears what an earlier run that stopped early may have left.
    folder = fs::temp_directory_path() /
             ("kestrum-libraries-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    // All tests run in one process, so debug mode and the output channel are put back here and
    // cannot change what later tests see.
    engine.debugMode = 0;
    ::unsetenv("KESTRUM_DEBUG_OUTPUT");
    fs::remove_all(folder);
  }
  fs::path folder;
};

// The test expects the call to rewrite the name argument in place to lower case ("LIBC.so.6"
// becomes "libc.so.6") and both spellings to give the same entry address.
TEST_F(LibraryCallsTest, NamesThatDifferInLetterCaseShareOneHandle) {
  size_t before = loadedLibraryCount();
  BasicString upper("LIBC.so.6");
  void* first = nullptr;
  getLibraryFunction(upper, "strlen", first);
  EXPECT_EQ(text(upper), "libc.so.6");
  BasicString lower("libc.so.6");
  void* second = nullptr;
  getLibraryFunction(lower, "strlen", second);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(reinterpret_cast<StrlenFunction>(first)("abc"), 3u);
  EXPECT_LE(loadedLibraryCount(), before + 1);  // at most one new entry: earlier tests may
  EXPECT_GE(loadedLibraryCount(), 1u);          // have loaded it already
}

TEST_F(LibraryCallsTest, AMissingFunctionGivesNoneAndKeepsTheLibrary) {
  BasicString name("libc.so.6");
  // The entry starts at a non-null value, so the check shows that the call writes nullptr for a
  // missing function rather than leaving the entry as it was.
  void* entry = reinterpret_cast<void*>(1);
  getLibraryFunction(name, "no_such_function_kestrum", entry);
  EXPECT_EQ(entry, nullptr);
  size_t count = loadedLibraryCount();
  entry = reinterpret_cast<void*>(1);
  // An empty function name also gives nullptr, and the unchanged count shows that neither failed
  // lookup adds or drops a loaded library.
  getLibraryFunction(name, "", entry);
  EXPECT_EQ(entry, nullptr);
  EXPECT_EQ(loadedLibraryCount(), count);
}

TEST_F(LibraryCallsTest, ANameWithCapitalsOnDiskIsLoadedAsWritten) {
  fs::path link = folder / "LibMixed.so";
  // The link's name has capitals, so loading it works only under the name as written, while the
  // name read back afterwards is the lower-cased path.
  fs::create_symlink(cLibraryPath(), link);
  BasicString name(link.c_str());
  size_t before = loadedLibraryCount();
  void* entry = nullptr;
  getLibraryFunction(name, "strlen", entry);
  ASSERT_NE(entry, nullptr);
  std::string lowered = link.string();
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(text(name), lowered);
  EXPECT_EQ(loadedLibraryCount(), before + 1);
  // The lower-cased name is the key, so the same call again finds the cached handle.
  BasicString again(link.c_str());
  getLibraryFunction(again, "strlen", entry);
  EXPECT_EQ(loadedLibraryCount(), before + 1);
}

TEST_F(LibraryCallsTest, APathIsAGameFileName) {
  fs::create_directories(folder / "Plugins");
  fs::create_symlink(cLibraryPath(), folder / "Plugins" / "LibExtra.so");
  // Backslashes and upper-case folder letters must still reach Plugins/LibExtra.so on disk.
  BasicString name((folder.string() + "\\PLUGINS\\libextra.SO").c_str());
  void* entry = nullptr;
  getLibraryFunction(name, "strlen", entry);
  EXPECT_NE(entry, nullptr) << "backslashes and folders in another case";
}

TEST_F(LibraryCallsTest, APathAndABareNameAreDifferentEntries) {
  BasicString bare("libc.so.6");
  void* entry = nullptr;
  getLibraryFunction(bare, "strlen", entry);
  // The count is taken after the bare name is loaded, so the +1 below is the path's entry alone,
  // although both names lead to the same file.
  size_t before = loadedLibraryCount();
  fs::path copyName = folder / "libc-path.so";
  fs::create_symlink(cLibraryPath(), copyName);
  BasicString path(copyName.c_str());
  getLibraryFunction(path, "strlen", entry);
  EXPECT_NE(entry, nullptr);
  EXPECT_EQ(loadedLibraryCount(), before + 1);
}

TEST_F(LibraryCallsTest, AFailedLoadIsNotRememberedAndIsToldInADebugRun) {
  fs::path channel = folder / "debug.txt";
  ::setenv("KESTRUM_DEBUG_OUTPUT", channel.c_str(), 1);
  size_t before = loadedLibraryCount();
  BasicString name("NoSuchLibrary.so");
  // The channel must end up holding only the debug run's text, so this first failure writes
  // nothing there; the unchanged count shows neither failure is kept.
  void* entry = reinterpret_cast<void*>(1);
  getLibraryFunction(name, "f", entry);  // not a debug run: nothing is told
  EXPECT_EQ(entry, nullptr);
  engine.debugMode = 1;
  getLibraryFunction(name, "f", entry);
  EXPECT_EQ(loadedLibraryCount(), before);
  EXPECT_EQ(testing::readBytes(channel), "TXFailed to load: nosuchlibrary.so");
}

}  // namespace
}  // namespace kestrum

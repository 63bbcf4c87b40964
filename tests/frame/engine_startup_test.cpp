// The parts of start-up that need no window: the program folder taken from the program path.
#include "frame/engine_startup.h"
#include "frame/frame_commands.h"

#include <gtest/gtest.h>

namespace kestrum {
namespace {

TEST(EngineStartup, ProgramFolderCutsBeforeTheLastSeparator) {
  struct Case {
    const char* path;
    const char* folder;
  };
  const Case cases[] = {
      {"/opt/games/run", "/opt/games"},
      {"D:\\games\\run.exe", "D:\\games"},
      {"mixed/dir\\run", "mixed/dir"},
      {"run", "run"},
      {"/run", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(programFolderOf(c.path), c.folder) << c.path;
}

}  // namespace
}  // namespace kestrum

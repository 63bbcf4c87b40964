// Shader programs without GL: reading a source file whole within its bound, the log that goes
// to the error log or, in a debug run, to the debug channel, and an engine without shader
// support, which answers 0 and says so once.
#include "gfx3d/shader_programs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "gfx3d/varizevu3d.h"
#include "renderer/opengl_varizevu.h"
#include "support/temporary_folder.h"
#include "support/whole_files.h"

namespace kestrum {
namespace {

using testing::readBytes;
using testing::TemporaryFolderTest;
using testing::writeBytes;

class ShaderSource : public TemporaryFolderTest {};

TEST_F(ShaderSource, IsReadWholeUpTo1MiB) {
  struct Case {
    const char* name;
    size_t size;
    bool read;
  };
  const Case cases[] = {
      {"a line", 40, true},
      {"empty", 0, true},
      {"exactly 1 MiB", kShaderFileLimit, true},
      {"one byte more", kShaderFileLimit + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes(c.size, 'v');
    if (c.size > 0) bytes[c.size / 2] = '\0';  // read as bytes, whatever they hold
    std::string path = (folder / "shader.vert").string();
    writeBytes(path, bytes);
    std::string text = "left over";
    EXPECT_EQ(readShaderSource(path.c_str(), text), c.read);
    EXPECT_EQ(text, c.read ? bytes : std::string());
  }
  std::string text;
  EXPECT_FALSE(readShaderSource((folder / "missing.frag").string().c_str(), text));
  EXPECT_FALSE(readShaderSource(folder.string().c_str(), text)) << "a folder is no file";
  EXPECT_FALSE(readShaderSource("", text));
  EXPECT_FALSE(readShaderSource(nullptr, text));
}

class ShaderLogTest : public TemporaryFolderTest {
 protected:
  void TearDown() override {
    engine.debugMode = 0;
    unsetenv("KESTRUM_DEBUG_OUTPUT");
    TemporaryFolderTest::TearDown();
  }
};

TEST_F(ShaderLogTest, GoesToTheErrorLogOrInADebugRunToTheDebugChannel) {
  logShaderMessage("0:1(1): error: syntax error");
  logShaderMessage(nullptr);
  EXPECT_EQ(errorLog(), "0:1(1): error: syntax error\r\nnull\r\n");

  std::string channel = (folder / "debug.txt").string();
  setenv("KESTRUM_DEBUG_OUTPUT", channel.c_str(), 1);
  engine.debugMode = 1;
  logShaderMessage("linked with warnings");
  EXPECT_EQ(readBytes(channel), "linked with warnings\n");
  EXPECT_EQ(errorLog(), "0:1(1): error: syntax error\r\nnull\r\n") << "nothing more in the log";
}

std::vector<std::string> logged;
void collect(const char* text) { logged.emplace_back(text); }

TEST(ShaderSupport, MissingEntryPointsAnswer0AndAreReportedOnce) {
  // A renderer that never made a context has no entry points at all.
  auto* renderer = new OpenGLVarizevu;
  {
    Varizevu3D engine3D(renderer);
    logged.clear();
    EXPECT_EQ(createShader(engine3D, 255, "a.vert", "a.frag", collect), 0);
    EXPECT_TRUE(logged.empty()) << "an index outside the table is refused first";
    EXPECT_EQ(createShader(engine3D, 0, "a.vert", "a.frag", collect), 0);
    EXPECT_EQ(createShader(engine3D, 1, "", "b.frag", collect), 0);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "No OpenGL 2.0 Shader Support");
    useShader(engine3D, 3);
    EXPECT_EQ(engine3D.currentShader, -1) << "no use function: nothing happens";
    setShaderFloat(engine3D, "level", 1.0f);
  }
  delete renderer;
}

}  // namespace
}  // namespace kestrum

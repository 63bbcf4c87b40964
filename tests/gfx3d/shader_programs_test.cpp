// Shader programs without GL: reading a source file whole within its bound, the log that goes
// to the error log or, in a debug run, to the debug channel, and an engine without shader
// support, which answers 0 and says so once.
#include "gfx3d/shader_programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "gfx3d/varizevu3d.h"
#include "platform/gl.h"
#include "renderer/opengl_varizevu.h"
#include "support/temporary_folder.h"
#include "support/whole_files.h"

namespace kestrum {
namespace {

using testing::readBytes;
using testing::TemporaryFolderTest;
using testing::writeBytes;

class ShaderSource : public TemporaryFolderTest {};

// The cases sit on both sides of kShaderFileLimit. One byte over fails, and text must then end up
// empty.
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
    // A NUL in the middle shows the file is read as bytes, not as a C string. The empty case has
    // no middle byte to set.
    if (c.size > 0) bytes[c.size / 2] = '\0';  // read as bytes, whatever they hold
    std::string path = (folder / "shader.vert").string();
    writeBytes(path, bytes);
    // text starts non-empty so each case shows it is replaced on success and cleared on failure.
    std::string text = "left over";
    EXPECT_EQ(readShaderSource(path.c_str(), text), c.read);
    EXPECT_EQ(text, c.read ? bytes : std::string());
  }
  std::string text;
  // A missing file, a folder, an empty path and a null path each read as false.
  EXPECT_FALSE(readShaderSource((folder / "missing.frag").string().c_str(), text));
  EXPECT_FALSE(readShaderSource(folder.string().c_str(), text)) << "a folder is no file";
  EXPECT_FALSE(readShaderSource("", text));
  EXPECT_FALSE(readShaderSource(nullptr, text));
}

class ShaderLogTest : public TemporaryFolderTest {
 protected:
  // Debug mode and the channel variable are reset so later tests log to the error log again.
  void TearDown() override {
    engine.debugMode = 0;
    unsetenv("KESTRUM_DEBUG_OUTPUT");
    TemporaryFolderTest::TearDown();
  }
};

TEST_F(ShaderLogTest, GoesToTheErrorLogOrInADebugRunToTheDebugChannel) {
  // A null message is logged as the word null. Each error-log line ends in \r\n, while the debug
  // channel gets a bare \n.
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

// Global because collect is passed as a plain function pointer and cannot capture state.
std::vector<std::string> logged;
void collect(const char* text) { logged.emplace_back(text); }

TEST(ShaderSupport, MissingEntryPointsAnswer0AndAreReportedOnce) {
  // A renderer that never made a context has no entry points at all.
  auto* renderer = new OpenGLVarizevu;
  {
    // engine3D lives in its own scope so it is destroyed before the renderer it was given is
    // deleted.
    Varizevu3D engine3D(renderer);
    logged.clear();
    // Index 255 is refused before support is checked, so it logs nothing. The two later calls log
    // the missing support only once between them.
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

// A driver of this test's own behind the shader entry points: it answers the statuses and info
// logs a test sets, and records what is deleted and selected.
namespace driver {
// Statuses start at success. Tests overwrite these globals, and the values persist into later
// tests.
GLint compileStatus = 1;
GLint linkStatus = 1;
GLint infoLogLength = 0;
std::string infoLog;
// Reported as the log length no matter how much was copied. This lets a case claim a length past
// the buffer or a negative one.
GLsizei claimedLength = 0;
// Program and shader handles come from one counter, so they are all distinct. Starting at 1 leaves
// 0 meaning no object.
GLhandleARB nextHandle = 1;
std::vector<GLhandleARB> deleted;
// Starts at a handle never created, so a later useProgramObject(0) is distinguishable from no call
// at all.
GLhandleARB selected = 999;

GLhandleARB createProgramObject() { return nextHandle++; }
GLhandleARB createShaderObject(GLenum) { return nextHandle++; }
void deleteObject(GLhandleARB handle) { deleted.push_back(handle); }
void shaderSource(GLhandleARB, GLsizei, const GLcharARB**, const GLint*) {}
void compileShader(GLhandleARB) {}
void attachObject(GLhandleARB, GLhandleARB) {}
void linkProgram(GLhandleARB) {}
void useProgramObject(GLhandleARB program) { selected = program; }
void getObjectParameteriv(GLhandleARB, GLenum name, GLint* value) {
  if (name == GL_OBJECT_COMPILE_STATUS_ARB) *value = compileStatus;
  if (name == GL_OBJECT_LINK_STATUS_ARB) *value = linkStatus;
  if (name == GL_OBJECT_INFO_LOG_LENGTH_ARB) *value = infoLogLength;
}
void getInfoLog(GLhandleARB, GLsizei maxLength, GLsizei* length, GLcharARB* text) {
  // Copies at most maxLength - 1 bytes and then a terminating NUL. maxLength 12 with the 10-byte
  // log copies all 10.
  std::string fitting = infoLog.substr(0, static_cast<size_t>(std::max(maxLength - 1, 0)));
  std::copy(fitting.begin(), fitting.end(), text);
  if (maxLength > 0) text[fitting.size()] = '\0';
  *length = claimedLength;
}

// Overwrites the renderer's entry points with this driver's functions. It must run before
// Varizevu3D is built on the renderer.
void install(OpenGLVarizevu& renderer) {
  GLExtensionFunctions& gl = renderer.gl;
  gl.createProgramObject = createProgramObject;
  gl.createShaderObject = createShaderObject;
  gl.deleteObject = deleteObject;
  gl.shaderSource = shaderSource;
  gl.compileShader = compileShader;
  gl.attachObject = attachObject;
  gl.linkProgram = linkProgram;
  gl.useProgramObject = useProgramObject;
  gl.getObjectParameteriv = getObjectParameteriv;
  gl.getInfoLog = getInfoLog;
}
}  // namespace driver

class ShaderBuilding : public TemporaryFolderTest {
 protected:
  void SetUp() override {
    TemporaryFolderTest::SetUp();
    // The renderer gets the driver before the engine is made from it. Both files are written fresh
    // for each test, and logs and deletions are cleared.
    renderer_ = new OpenGLVarizevu;
    driver::install(*renderer_);
    engine3D_ = new Varizevu3D(renderer_);
    vertex_ = (folder / "a.vert").string();
    fragment_ = (folder / "a.frag").string();
    writeBytes(vertex_, "void main() {}");
    writeBytes(fragment_, "void main() {}");
    logged.clear();
    driver::deleted.clear();
  }
  void TearDown() override {
    // The engine is deleted before the renderer it refers to.
    delete engine3D_;
    delete renderer_;
    TemporaryFolderTest::TearDown();
  }
  int build(int index) {
    return createShader(*engine3D_, index, vertex_.c_str(), fragment_.c_str(), collect);
  }
  OpenGLVarizevu* renderer_ = nullptr;
  Varizevu3D* engine3D_ = nullptr;
  std::string vertex_;
  std::string fragment_;
};

TEST_F(ShaderBuilding, InfoLogsThatAreEmptyOrOverlongStillSaySomethingSound) {
  struct Case {
    const char* name;
    GLint length;
    std::string text;
    GLsizei claimed;
    std::string expected;
  };
  const Case cases[] = {
      {"no log at all", 0, "", 0, "Shader compile failed"},
      {"only the end byte", 1, "", 0, "Shader compile failed"},
      {"a plain log", 12, "0:1: error", 10, "0:1: error"},
      {"a length claimed past the buffer", 12, "0:1: error", 1 << 30, "0:1: error"},
      {"a negative length", 12, "0:1: error", -5, "Shader compile failed"},
      {"a huge log is cut", 1 << 30, std::string(100000, 'x'), 100000,
       std::string(64 * 1024 - 1, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driver::compileStatus = 0;
    driver::linkStatus = 1;
    driver::infoLogLength = c.length;
    driver::infoLog = c.text;
    driver::claimedLength = c.claimed;
    logged.clear();
    // The compile fails but the link succeeds, so the build returns 1. Only the first of the two
    // shader logs is compared.
    EXPECT_EQ(build(4), 1) << "this driver links what does not compile";
    ASSERT_EQ(logged.size(), 2u) << "one log per shader";
    EXPECT_EQ(logged[0], c.expected);
  }
  // Now the compile succeeds but the link fails with an empty log. That gives a single fallback
  // message and a result of 0.
  driver::compileStatus = 1;
  driver::linkStatus = 0;
  driver::infoLogLength = 0;
  logged.clear();
  EXPECT_EQ(build(4), 0);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], "Shader link failed");
}

TEST_F(ShaderBuilding, RebuildingDeletesTheEntrysObjectsAndKeepsTheSelectionOnIt) {
  driver::compileStatus = driver::linkStatus = 1;
  driver::infoLogLength = 0;
  ASSERT_EQ(build(7), 1);
  ShaderEntry first = engine3D_->shaders[7];
  useShader(*engine3D_, 7);
  EXPECT_EQ(driver::selected, first.program);
  ASSERT_EQ(build(7), 1);
  // Rebuilding entry 7 deletes exactly the three old handles, program first. The selection moves
  // to the new program.
  EXPECT_EQ(driver::deleted,
            (std::vector<GLhandleARB>{first.program, first.vertexShader, first.fragmentShader}));
  EXPECT_EQ(driver::selected, engine3D_->shaders[7].program) << "the new program is in use";
  // A failed link leaves the objects in the entry, and selecting it selects no program.
  driver::linkStatus = 0;
  EXPECT_EQ(build(7), 0);
  EXPECT_NE(engine3D_->shaders[7].program, 0u);
  EXPECT_EQ(driver::selected, 0u);
  // Entry 254 was never built, so selecting it selects 0.
  useShader(*engine3D_, 254);
  EXPECT_EQ(driver::selected, 0u) << "an empty entry";
  // Restored because the driver's globals outlive this test.
  driver::linkStatus = 1;
}

}  // namespace
}  // namespace kestrum

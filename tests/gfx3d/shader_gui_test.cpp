// Shader programs on a real GL context: a uniform that reaches the pixels, a compile error's
// log in the error log, the fixed-function pipeline for a failed entry and after the frame,
// the table's edge cases, and a driver without the shader extensions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/basic_string.h"
#include "engine/engine_state.h"
#include "gfx2d/gfx2d_commands.h"
#include "gfx3d/gfx3d_commands.h"
#include "gfx3d/gfx3d_gui_support.h"
#include "gfx3d/gfx3d_lifecycle.h"
#include "gfx3d/varizevu3d.h"
#include "renderer/opengl_varizevu.h"
#include "support/game_child.h"
#include "support/whole_files.h"

namespace kestrum {
namespace {

using namespace kestrum::testing;

constexpr const char* kVertexSource = "void main() { gl_Position = ftransform(); }\n";
constexpr const char* kLevelSource =
    "uniform float level;\n"
    "void main() { gl_FragColor = vec4(level, level, level, 1.0); }\n";
constexpr const char* kBrokenSource = "void main() { gl_FragColor = vec4(1.0) }\n";

BasicString shaderFile(const char* name, const char* source) {
  std::string path = scratchPath(name);
  writeBytes(path, source);
  return BasicString(path.c_str());
}

GLhandleARB currentProgram() {
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  return static_cast<GLhandleARB>(program);
}

// The grey level of a square drawn with whatever program is selected.
int drawnColour() {
  drawRect(10, 10, 20, 20, 0x0000FF);
  return pixelAt(15, 15);
}

int grey(int level) { return level | level << 8 | level << 16; }

bool isLiveObject(GLhandleARB handle) {
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint type = 0;
  engine.renderer->gl.getObjectParameteriv(handle, GL_OBJECT_TYPE_ARB, &type);
  return glGetError() == GL_NO_ERROR;
}

void shadersAtWork() {
  startEngine3D();
  Varizevu3D& engine3D = *engine.engine3D;
  BasicString vertex = shaderFile("plain.vert", kVertexSource);
  BasicString level = shaderFile("level.frag", kLevelSource);
  BasicString broken = shaderFile("broken.frag", kBrokenSource);

  require(createShader(0, vertex, level) == 1.0, "a program builds");
  useShader(0);
  require(currentProgram() == engine3D.shaders[0].program, "entry 0 is in use");
  setShaderFloat(BasicString("level"), 0.2);
  require(drawnColour() == grey(51), "level 0.2 is 51: " + hex(drawnColour()));
  setShaderFloat(BasicString("no_such_uniform"), 1.0);
  require(glGetError() == GL_NO_ERROR, "an unknown uniform is no GL error");

  // After useShader(-1) a uniform goes nowhere.
  useShader(-1);
  require(currentProgram() == 0 && drawnColour() == 0x0000FF, "fixed-function red again");
  setShaderFloat(BasicString("level"), 0.6);
  require(glGetError() == GL_NO_ERROR, "no program, no uniform call");
  useShader(0);
  require(drawnColour() == grey(51), "the program kept level 0.2");

  // A compile error: its log reaches the error log, and the failed entry selects no program.
  require(createShader(1, vertex, broken) == 0.0, "a broken shader does not build");
  std::string log = readBytes(errorLogPath());
  require(log.find("error") != std::string::npos, "the compiler's message is logged: " + log);
  require(engine3D.shaders[1].program != 0 && engine3D.shaders[1].fragmentShader != 0,
          "the entry keeps its objects");
  useShader(1);
  require(currentProgram() == 0 && drawnColour() == 0x0000FF,
          "a program that did not link draws nothing of the previous one");

  // The next frame starts without a shader.
  useShader(0);
  gfx3d::atFrameStart();
  require(currentProgram() == 0 && engine3D.currentShader == -1 && drawnColour() == 0x0000FF,
          "the frame's reset selects the fixed-function pipeline");

  // Only a fragment file: a program of one shader.
  require(createShader(2, BasicString(""), level) == 1.0, "a fragment shader alone builds");
  GLint attached = 0;
  engine.renderer->gl.getObjectParameteriv(engine3D.shaders[2].program,
                                           GL_OBJECT_ATTACHED_OBJECTS_ARB, &attached);
  require(attached == 1 && engine3D.shaders[2].vertexShader == 0, "one shader attached");

  // Index 255 is outside the table and touches nothing.
  ShaderEntry before = engine3D.shaders[0];
  require(createShader(255, vertex, level) == 0.0 && createShader(-1, vertex, level) == 0.0,
          "255 and -1 are refused");
  require(engine3D.shaders[0].program == before.program, "entry 0 untouched");

  // Building an entry again deletes its objects first.
  useShader(-1);
  require(createShader(0, BasicString("missing.vert"), BasicString("missing.frag")) == 0.0,
          "nothing to build from");
  require(!isLiveObject(before.program) && !isLiveObject(before.vertexShader) &&
              !isLiveObject(before.fragmentShader),
          "the first program's objects are gone");
  require(engine3D.shaders[0].program == 0, "the entry is empty");

  // Rebuilding the entry in use puts the new program in use.
  require(createShader(3, vertex, level) == 1.0, "entry 3");
  useShader(3);
  require(createShader(3, BasicString(""), level) == 1.0, "entry 3 again");
  require(currentProgram() == engine3D.shaders[3].program, "the new program is in use");
  setShaderFloat(BasicString("level"), 0.6);
  require(drawnColour() == grey(153), "level 0.6 is 153: " + hex(drawnColour()));
}

TEST(ShaderGui, ProgramsBuildSelectAndFeedUniforms) {
  EXPECT_EXIT(runGame("3D", shadersAtWork), ::testing::ExitedWithCode(0), "");
}

void withoutShaderExtensions() {
  startEngine3D();
  require(engine.renderer->gl.createShaderObject == nullptr &&
              engine.renderer->gl.useProgramObject == nullptr,
          "no shader entry points fetched without the shader-object extension");
  BasicString vertex = shaderFile("plain.vert", kVertexSource);
  BasicString level = shaderFile("level.frag", kLevelSource);
  require(createShader(0, vertex, level) == 0.0 && createShader(1, vertex, level) == 0.0,
          "every createShader answers 0");
  useShader(0);
  setShaderFloat(BasicString("level"), 1.0);
  gfx3d::atFrameStart();
  std::string log = readBytes(errorLogPath());
  const std::string line = "No OpenGL 2.0 Shader Support\r\n";
  size_t first = log.find(line);
  require(first != std::string::npos && log.find(line, first + 1) == std::string::npos,
          "logged once: " + log);
}

TEST(ShaderGui, WithoutTheShaderExtensionsNothingBuildsAndItIsSaidOnce) {
  EXPECT_EXIT(
      {
        // The driver itself hides the extension: the runtime has no hook for this.
        setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_shader_objects", 1);
        runGame("3D", withoutShaderExtensions);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrum

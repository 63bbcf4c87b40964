// Building, selecting and feeding the shader programs of the engine's table.
// Needs: the engine, the renderer's GL entry points, the media resolver, platform file access,
// the debug channel and error log.
#include "gfx3d/shader_programs.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/engine_state.h"
#include "files/media_resolver.h"
#include "gfx3d/varizevu3d.h"
#include "platform/debug_channel.h"
#include "platform/file_access.h"
#include "platform/gl.h"
#include "renderer/opengl_varizevu.h"

namespace kestrum {

namespace {

// A driver's info log is read up to this length; the rest is cut.
constexpr GLint kInfoLogLimit = 64 * 1024;

bool isShaderIndex(int index) { return static_cast<unsigned>(index) < kShaderCount; }

bool hasShaderBuilding(const GLExtensionFunctions& gl) {
  return gl.createProgramObject != nullptr && gl.createShaderObject != nullptr &&
         gl.shaderSource != nullptr && gl.compileShader != nullptr &&
         gl.getObjectParameteriv != nullptr && gl.attachObject != nullptr &&
         gl.getInfoLog != nullptr && gl.linkProgram != nullptr;
}

// The object's info log, or fallback when the driver gives none.
std::string infoLogOf(const GLExtensionFunctions& gl, GLhandleARB object, const char* fallback) {
  GLint length = 0;
  gl.getObjectParameteriv(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
  std::string text;
  if (length > 1) {
    length = std::min(length, kInfoLogLimit);
    // One byte more than the driver may fill, so the text always ends within the buffer.
    text.assign(static_cast<size_t>(length) + 1, '\0');
    GLsizei written = 0;
    gl.getInfoLog(object, length, &written, text.data());
    size_t claimed = static_cast<size_t>(std::clamp<GLsizei>(written, 0, length - 1));
    text.resize(std::min(claimed, std::strlen(text.c_str())));
  }
  return text.empty() ? fallback : text;
}

// A shader object of type compiled from the named file; 0 when the file cannot be read. A
// shader that does not compile is kept (its log goes to log): the link reports it again.
GLhandleARB compileShaderFile(const GLExtensionFunctions& gl, GLenum type, const char* file,
                              ShaderLog log) {
  std::string source;
  if (!readShaderSource(file, source)) return 0;
  GLhandleARB shader = gl.createShaderObject(type);
  const GLcharARB* text = source.c_str();
  gl.shaderSource(shader, 1, &text, nullptr);
  gl.compileShader(shader);
  GLint compiled = 0;
  gl.getObjectParameteriv(shader, GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
  if (compiled == 0) log(infoLogOf(gl, shader, "Shader compile failed").c_str());
  return shader;
}

void deleteEntryObjects(const GLExtensionFunctions& gl, ShaderEntry& entry) {
  if (gl.deleteObject != nullptr) {
    for (uint32_t handle : {entry.program, entry.vertexShader, entry.fragmentShader}) {
      if (handle != 0) gl.deleteObject(handle);
    }
  }
  entry = ShaderEntry{};
}

int buildEntry(const GLExtensionFunctions& gl, ShaderEntry& entry, const char* vertexFile,
               const char* fragmentFile, ShaderLog log) {
  bool hasVertex = vertexFile != nullptr && vertexFile[0] != '\0';
  bool hasFragment = fragmentFile != nullptr && fragmentFile[0] != '\0';
  if (hasVertex) entry.vertexShader = compileShaderFile(gl, GL_VERTEX_SHADER_ARB, vertexFile, log);
  if (hasFragment)
    entry.fragmentShader = compileShaderFile(gl, GL_FRAGMENT_SHADER_ARB, fragmentFile, log);
  if (entry.vertexShader == 0 && entry.fragmentShader == 0) return 0;
  entry.program = gl.createProgramObject();
  if (entry.vertexShader != 0) gl.attachObject(entry.program, entry.vertexShader);
  if (entry.fragmentShader != 0) gl.attachObject(entry.program, entry.fragmentShader);
  gl.linkProgram(entry.program);
  GLint linked = 0;
  gl.getObjectParameteriv(entry.program, GL_OBJECT_LINK_STATUS_ARB, &linked);
  if (linked == 0) {
    log(infoLogOf(gl, entry.program, "Shader link failed").c_str());
    return 0;
  }
  entry.linked = 1;
  return 1;
}

}  // namespace

void logShaderMessage(const char* text) {
  if (engine.debugMode != 0) {
    std::string line = text != nullptr ? text : "null";
    line += '\n';
    platform::writeDebugChannel(line.data(), line.size());
    return;
  }
  writeErrorLog(text);
}

bool readShaderSource(const char* name, std::string& text) {
  text.clear();
  if (name == nullptr || name[0] == '\0') return false;
  std::vector<uint8_t> bytes;
  std::string path = resolvedMediaName(BasicString(name));
  if (!platform::readWholeFile(path.c_str(), bytes, kShaderFileLimit)) return false;
  text.assign(bytes.begin(), bytes.end());
  return true;
}

int createShader(Varizevu3D& engine3D, int index, const char* vertexFile, const char* fragmentFile,
                 ShaderLog log) {
  if (!isShaderIndex(index)) return 0;
  const GLExtensionFunctions& gl = engine3D.renderer->gl;
  if (!hasShaderBuilding(gl)) {
    if (engine3D.shaderSupportReported == 0) log("No OpenGL 2.0 Shader Support");
    engine3D.shaderSupportReported = 1;
    return 0;
  }
  ShaderEntry& entry = engine3D.shaders[index];
  deleteEntryObjects(gl, entry);
  int result = buildEntry(gl, entry, vertexFile, fragmentFile, log);
  // The entry in use was rebuilt: GL would go on running the deleted program, and uniforms set
  // by name would address the new one.
  if (engine3D.currentShader == index) useShader(engine3D, index);
  return result;
}

void useShader(Varizevu3D& engine3D, int index) {
  const GLExtensionFunctions& gl = engine3D.renderer->gl;
  if (gl.useProgramObject == nullptr) return;
  engine3D.currentShader = index;
  GLhandleARB program = 0;
  if (isShaderIndex(index) && engine3D.shaders[index].linked != 0) {
    program = engine3D.shaders[index].program;
  }
  gl.useProgramObject(program);
}

void setShaderFloat(Varizevu3D& engine3D, const char* name, float value) {
  int index = engine3D.currentShader;
  if (!isShaderIndex(index) || name == nullptr) return;
  const ShaderEntry& entry = engine3D.shaders[index];
  const GLExtensionFunctions& gl = engine3D.renderer->gl;
  // Only a linked program has uniforms, and only the selected one receives them.
  if (entry.linked == 0 || gl.getUniformLocation == nullptr || gl.uniform1f == nullptr) return;
  GLint location = gl.getUniformLocation(entry.program, name);
  if (location != -1) gl.uniform1f(location, value);
}

void releaseShaders(Varizevu3D& engine3D) {
  if (engine3D.renderer == nullptr) {
    std::memset(engine3D.shaders, 0, sizeof engine3D.shaders);
    return;
  }
  for (ShaderEntry& entry : engine3D.shaders) deleteEntryObjects(engine3D.renderer->gl, entry);
}

}  // namespace kestrum

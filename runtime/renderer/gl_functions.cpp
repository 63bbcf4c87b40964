// Fetching the GL entry points that extensions provide.
// Needs: the platform's GL loader.
#include "renderer/gl_functions.h"

#include <cstring>
#include <type_traits>

#include "platform/window.h"

namespace kestrum {

// Accepts a match only when it is a whole space-separated word: it must start the list or follow a
// space, and end at a space or at the terminator. After a rejected match the search restarts one
// character later, so in "GL_ARB_multitexture_x GL_ARB_multitexture" the first match fails because
// '_' follows it, and the second succeeds. Null inputs or an empty name give false.
bool extensionListed(const char* extensions, const char* extension) {
  if (extensions == nullptr || extension == nullptr || extension[0] == '\0') return false;
  size_t length = std::strlen(extension);
  for (const char* at = std::strstr(extensions, extension); at != nullptr;
       at = std::strstr(at + 1, extension)) {
    bool startsWord = at == extensions || at[-1] == ' ';
    bool endsWord = at[length] == ' ' || at[length] == '\0';
    if (startsWord && endsWord) return true;
  }
  return false;
}

GLExtensionFunctions fetchExtensionFunctions() {
  // Value-initialising leaves every pointer null, so any group whose extensions are not listed
  // stays null. hasMultitexture and the fall-backs rely on that.
  GLExtensionFunctions gl{};
  // This needs a current context. A null answer makes every extensionListed call false, so all
  // pointers stay null.
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // Casts the loader's void* to the exact type of the field it is given, so one helper fills every
  // member.
  auto fetch = [](auto& pointer, const char* name) {
    pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(
        platform::glFunctionAddress(name));
  };
  if (extensionListed(extensions, "GL_ARB_multitexture")) {
    fetch(gl.activeTexture, "glActiveTextureARB");
    fetch(gl.multiTexCoord2f, "glMultiTexCoord2fARB");
    fetch(gl.clientActiveTexture, "glClientActiveTextureARB");
    // The buffer-object functions are fetched only inside the multitexture check, so they are null
    // whenever multitexturing is absent.
    fetch(gl.genBuffers, "glGenBuffersARB");
    fetch(gl.bindBuffer, "glBindBufferARB");
    fetch(gl.bufferData, "glBufferDataARB");
    fetch(gl.deleteBuffers, "glDeleteBuffersARB");
    fetch(gl.mapBuffer, "glMapBufferARB");
    fetch(gl.unmapBuffer, "glUnmapBufferARB");
  }
  // The shader-object functions belong to the shader-object extension; without the vertex and
  // fragment shader extensions beside it there is nothing to compile.
  if (extensionListed(extensions, "GL_ARB_shader_objects") &&
      extensionListed(extensions, "GL_ARB_vertex_shader") &&
      extensionListed(extensions, "GL_ARB_fragment_shader")) {
    fetch(gl.createProgramObject, "glCreateProgramObjectARB");
    fetch(gl.deleteObject, "glDeleteObjectARB");
    fetch(gl.createShaderObject, "glCreateShaderObjectARB");
    fetch(gl.shaderSource, "glShaderSourceARB");
    fetch(gl.compileShader, "glCompileShaderARB");
    fetch(gl.getObjectParameteriv, "glGetObjectParameterivARB");
    fetch(gl.attachObject, "glAttachObjectARB");
    fetch(gl.getInfoLog, "glGetInfoLogARB");
    fetch(gl.linkProgram, "glLinkProgramARB");
    fetch(gl.useProgramObject, "glUseProgramObjectARB");
    fetch(gl.getUniformLocation, "glGetUniformLocationARB");
    fetch(gl.uniform1f, "glUniform1fARB");
    fetch(gl.uniform1i, "glUniform1iARB");
  }
  return gl;
}

}  // namespace kestrum

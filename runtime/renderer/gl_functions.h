// The GL entry points beyond OpenGL 1.1 that the runtime calls: the ARB multitexture,
// buffer-object and shader-object functions, fetched by name only when the context's
// extension string names their extension (the loader hands out pointers even for names the
// driver lacks). A pointer left null means the feature is absent and its fall-back is used.
// Needs: the platform's GL loader.
#pragma once

#include "platform/gl.h"

namespace kestrum {

// Multitexturing counts as available when multiTexCoord2f is not null.
struct GLExtensionFunctions {
  PFNGLACTIVETEXTUREARBPROC activeTexture;
  PFNGLMULTITEXCOORD2FARBPROC multiTexCoord2f;
  PFNGLCLIENTACTIVETEXTUREARBPROC clientActiveTexture;
  PFNGLGENBUFFERSARBPROC genBuffers;
  PFNGLBINDBUFFERARBPROC bindBuffer;
  PFNGLBUFFERDATAARBPROC bufferData;
  PFNGLDELETEBUFFERSARBPROC deleteBuffers;
  PFNGLMAPBUFFERARBPROC mapBuffer;
  PFNGLUNMAPBUFFERARBPROC unmapBuffer;
  PFNGLCREATEPROGRAMOBJECTARBPROC createProgramObject;
  PFNGLDELETEOBJECTARBPROC deleteObject;
  PFNGLCREATESHADEROBJECTARBPROC createShaderObject;
  PFNGLSHADERSOURCEARBPROC shaderSource;
  PFNGLCOMPILESHADERARBPROC compileShader;
  PFNGLGETOBJECTPARAMETERIVARBPROC getObjectParameteriv;
  PFNGLATTACHOBJECTARBPROC attachObject;
  PFNGLGETINFOLOGARBPROC getInfoLog;
  PFNGLLINKPROGRAMARBPROC linkProgram;
  PFNGLUSEPROGRAMOBJECTARBPROC useProgramObject;
  PFNGLGETUNIFORMLOCATIONARBPROC getUniformLocation;
  PFNGLUNIFORM1FARBPROC uniform1f;
  PFNGLUNIFORM1IARBPROC uniform1i;
};

// True when the space-separated extension list names extension as a whole word.
bool extensionListed(const char* extensions, const char* extension);

// The entry points of the current context, by its extension string. The buffer-object
// functions come with multitexturing: the 3D engine expects both or none. The shader-object
// functions come when the shader-object, vertex-shader and fragment-shader extensions are all
// named.
GLExtensionFunctions fetchExtensionFunctions();

// Two texture units to draw with.
inline bool hasMultitexture(const GLExtensionFunctions& gl) {
  return gl.multiTexCoord2f != nullptr && gl.activeTexture != nullptr;
}

}  // namespace kestrum

// Filling and binding the buffer objects of drawn parts.
// Needs: the renderer's entry points, the model records, GL.
#include "gfx3d/vertex_buffers.h"

#include <cstring>

namespace kestrum {

namespace {

GLsizeiptrARB byteSize(size_t count) {
  return static_cast<GLsizeiptrARB>(count * sizeof(MeshVertex));
}

void generateAndFill(const GLExtensionFunctions& gl, uint32_t& name, const MeshVertex* vertices,
                     size_t count, GLenum usage) {
  GLuint made = 0;
  gl.genBuffers(1, &made);
  name = made;
  gl.bindBuffer(GL_ARRAY_BUFFER_ARB, made);
  gl.bufferData(GL_ARRAY_BUFFER_ARB, byteSize(count), vertices, usage);
}

// A fresh store for the bound streamed buffer, mapped for writing; null when the driver gives
// no mapping.
void* mapFreshStore(const GLExtensionFunctions& gl, size_t count) {
  if (gl.mapBuffer == nullptr || gl.unmapBuffer == nullptr) return nullptr;
  // A fresh store: the previous draw may still read the old one.
  gl.bufferData(GL_ARRAY_BUFFER_ARB, byteSize(count), nullptr, GL_STREAM_DRAW_ARB);
  return gl.mapBuffer(GL_ARRAY_BUFFER_ARB, GL_WRITE_ONLY_ARB);
}

// Writes the vertices into the bound streamed store through a mapping; false when the driver
// gives no mapping or loses what was written.
bool writeThroughMapping(const GLExtensionFunctions& gl, const MeshVertex* vertices, size_t count) {
  void* mapped = mapFreshStore(gl, count);
  if (mapped == nullptr) return false;
  std::memcpy(mapped, vertices, count * sizeof(MeshVertex));
  return gl.unmapBuffer(GL_ARRAY_BUFFER_ARB) == GL_TRUE;
}

}  // namespace

bool hasBufferObjects(const GLExtensionFunctions& gl) {
  return gl.genBuffers != nullptr && gl.bindBuffer != nullptr && gl.bufferData != nullptr &&
         gl.deleteBuffers != nullptr;
}

const MeshVertex* bindVertexSource(const GLExtensionFunctions& gl, MeshObjectX& part,
                                   VertexStore store, const MeshVertex* vertices, size_t count) {
  if (!hasBufferObjects(gl)) return vertices;
  if (store == VertexStore::kStatic) {
    if (part.bufferA == 0) {
      generateAndFill(gl, part.bufferA, vertices, count, GL_STATIC_DRAW_ARB);
    } else {
      gl.bindBuffer(GL_ARRAY_BUFFER_ARB, part.bufferA);
    }
    return nullptr;
  }
  if (part.bufferB == 0) {
    generateAndFill(gl, part.bufferB, vertices, count, GL_STREAM_DRAW_ARB);
    return nullptr;
  }
  gl.bindBuffer(GL_ARRAY_BUFFER_ARB, part.bufferB);
  if (!writeThroughMapping(gl, vertices, count)) {
    gl.bufferData(GL_ARRAY_BUFFER_ARB, byteSize(count), vertices, GL_STREAM_DRAW_ARB);
  }
  return nullptr;
}

MeshVertex* mapStreamedStore(const GLExtensionFunctions& gl, MeshObjectX& part, size_t count) {
  if (!hasBufferObjects(gl) || count == 0) return nullptr;
  if (part.bufferB == 0) {
    GLuint made = 0;
    gl.genBuffers(1, &made);
    part.bufferB = made;
  }
  gl.bindBuffer(GL_ARRAY_BUFFER_ARB, part.bufferB);
  return static_cast<MeshVertex*>(mapFreshStore(gl, count));
}

bool unmapStreamedStore(const GLExtensionFunctions& gl) {
  return gl.unmapBuffer(GL_ARRAY_BUFFER_ARB) == GL_TRUE;
}

void unbindVertexSource(const GLExtensionFunctions& gl) {
  if (hasBufferObjects(gl)) gl.bindBuffer(GL_ARRAY_BUFFER_ARB, 0);
}

}  // namespace kestrum

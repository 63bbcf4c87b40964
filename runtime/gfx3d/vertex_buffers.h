// Where GL reads a drawn part's vertices from: the part's buffer objects when the driver has the
// ARB buffer functions, else the vertices in memory (client arrays).
//
// - The static store (bufferA) holds frame 0's triangle list: filled once, then only bound.
//   Rebuilding a part (new packed data, recomputed normals) releases its buffers, so a stale
//   frame 0 is never drawn.
// - The streamed store (bufferB) takes whatever else is drawn (another frame, a blend, an
//   offset, a special light's values) and is filled again at every draw: its old contents are
//   dropped first (a fresh store of the new size, so GL never waits for the previous draw, and
//   a list that grew never overruns it), then it is mapped and written. A driver that will not
//   map it (no map function, a null mapping, a failed unmap) gets the vertices by upload.
// Needs: the renderer's entry points, the model records, GL.
#pragma once

#include <cstddef>

#include "models/mesh_records.h"
#include "renderer/gl_functions.h"

namespace kestrum {

enum class VertexStore { kStatic, kStreamed };

// The generate, bind, fill and delete functions are all there.
bool hasBufferObjects(const GLExtensionFunctions& gl);

// Makes count vertices GL's vertex source and returns the base of the arrays: null (offset 0
// into the bound array buffer) or vertices itself (client memory).
const MeshVertex* bindVertexSource(const GLExtensionFunctions& gl, MeshObjectX& part,
                                   VertexStore store, const MeshVertex* vertices, size_t count);

// Binds the part's streamed store, gives it a fresh store of count vertices and maps it for
// writing, so that vertices computed at every draw are written once, straight into it. Null
// when there are no buffer objects or the driver will not map it.
MeshVertex* mapStreamedStore(const GLExtensionFunctions& gl, MeshObjectX& part, size_t count);
// Unmaps the store mapStreamedStore gave; false when the driver lost what was written (the
// vertices must then be given by bindVertexSource).
bool unmapStreamedStore(const GLExtensionFunctions& gl);

// No array buffer bound.
void unbindVertexSource(const GLExtensionFunctions& gl);

}  // namespace kestrum

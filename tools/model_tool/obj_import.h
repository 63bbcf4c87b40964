// Wavefront OBJ files read into an imported model (through tinyobjloader), so that models from
// any modelling program reach the runtime. The first file gives the faces, each polygon kept
// whole (the runtime draws it as a fan); every file gives one animation frame and must have the
// same faces, corner for corner. A face's colour is its material's diffuse colour (white
// without a material). Texture coordinates are kept with v negated, since the runtime draws
// with the stored v negated and OBJ counts v from the image's bottom, as the runtime's textures
// do. OBJ faces are counter-clockwise seen from the front; the runtime's front faces (whose
// computed normals point outward) are clockwise, so the corners are reversed unless asked not
// to be.
// Needs: tinyobjloader, imported models.
#pragma once

#include <string>
#include <vector>

#include "models/imported_model.h"

namespace kestrum::tools {

struct ObjImport {
  ImportedModel model;
  bool hasNormals = false;  // every corner of the first file names a normal
};

// Reads the files into import. False with a message in error when a file cannot be read, is
// not valid OBJ, has indices past its lists, or has faces that differ from the first file's.
bool importObjFrames(const std::vector<std::string>& paths, bool keepWinding, ObjImport& import,
                     std::string& error);

// Gives every corner the normal the runtime computes for it (smooth: shared by corners at one
// position; else the face's own), as the table entry that packing picks again. Each corner gets
// a vertex of its own for that. The model then packs into what a text with those normals packs
// into, so that it can be written as text and read back byte for byte.
void giveComputedNormals(ImportedModel& model, bool smooth);

}  // namespace kestrum::tools

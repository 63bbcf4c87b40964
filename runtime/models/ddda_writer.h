// Writing the text model file: the inverse of its reader, for the model tool.
// A mesh's packed form is turned back into an imported model whose packing gives that packed
// form again, whenever the mesh has the shape the import gives: every face a fan of one plain
// colour after a fan marker, the same records in every frame, positions that the quantiser
// itself produced. Each position is then chosen inside its quantisation step so that the
// quantiser, run again over the chosen values, finds the same offset, scale and bytes. Any
// other mesh is written as one face per decoded triangle at its decoded positions: the same
// triangles, within a quantisation step.
// Needs: the records, triangle assembly, decoding, packing (the quantiser), the normal table,
// the text reader's number reading.
#pragma once

#include <string>

#include "models/imported_model.h"
#include "models/mesh_records.h"

namespace kestrum {

// The text of model, version 1.1 (vertices with normals), with comments naming each list.
// Every number is written so that the reader reads back the same float.
std::string writeDddaText(const ImportedModel& model);

// The imported model that packs back into mesh's packed form (see above).
ImportedModel importedModelFromMesh(const MeshObject& mesh);

// True when two meshes hold the same packed form: colour table, texture coordinates, and per
// frame the offset, scale and records (bit for bit).
bool samePackedForm(const MeshObject& a, const MeshObject& b);

}  // namespace kestrum

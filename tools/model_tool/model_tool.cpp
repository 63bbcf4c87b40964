// model_tool: model files for game authors.
//   model_tool info MODEL                      what a model holds (a .ddd, a DDDA text, a ;DDW)
//   model_tool to-text MODEL OUTPUT            a model as a DDDA text
//   model_tool to-ddd MODEL OUTPUT             a model as a .ddd file
//   model_tool import-obj [--keep-winding] [--flat] OUTPUT FRAME.obj ...
// Models are read with the runtime's own readers, so a file the tool accepts is one a game
// loads. A DDDA text written from a model that came from a text (or from an OBJ) packs back into
// the same .ddd bytes; the tool says when a model cannot come back that exactly.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "models/ddd_format.h"
#include "models/ddda_reader.h"
#include "models/ddda_writer.h"
#include "models/ddw_description.h"
#include "models/imported_model.h"
#include "models/mesh_decoding.h"
#include "obj_import.h"
#include "platform/file_access.h"
#include "platform/file_replacement.h"

namespace {

using namespace kestrum;

// Printed to standard error with exit status 2 for a missing or unknown command, and as the first
// block of the full help that main prints.
const char* const kUsage =
    "usage: model_tool info MODEL\n"
    "       model_tool to-text MODEL OUTPUT\n"
    "       model_tool to-ddd MODEL OUTPUT\n"
    "       model_tool import-obj [--keep-winding] [--flat] OUTPUT FRAME.obj ...\n"
    "       model_tool COMMAND --help\n";

const char* const kInfoHelp =
    "model_tool info MODEL\n"
    "  Reads MODEL as a game would (a .ddd file, a DDDA text or a ;DDW description) and prints\n"
    "  its parts, frames, triangles, colours and texture coordinates, and each frame's bounds:\n"
    "  the bounding sphere that drawing culls with and the box of its positions.\n";

const char* const kToTextHelp =
    "model_tool to-text MODEL OUTPUT\n"
    "  Writes MODEL (a .ddd file or a DDDA text) as a DDDA text, version 1.1, with normals.\n"
    "  A model that came from a text or an OBJ file comes back exactly: to-ddd gives the same\n"
    "  bytes again. Others (strips built in code, files from elsewhere) keep their triangles\n"
    "  within a quantisation step, one face per triangle; the tool says so.\n";

const char* const kToDddHelp =
    "model_tool to-ddd MODEL OUTPUT\n"
    "  Writes MODEL (a .ddd file or a DDDA text) as a .ddd file, as the game would load it.\n";

const char* const kImportObjHelp =
    "model_tool import-obj [--keep-winding] [--flat] OUTPUT FRAME.obj ...\n"
    "  Makes a .ddd file from Wavefront OBJ files, one animation frame each; every file must have\n"
    "  the faces of the first. Polygons stay whole (drawn as fans), a material's diffuse colour\n"
    "  colours its faces, texture coordinates are kept.\n"
    "  --keep-winding  keep the OBJ corner order. By default faces are turned over, since OBJ\n"
    "                  fronts are counter-clockwise and the runtime's are clockwise.\n"
    "  --flat          without normals in the OBJ, compute flat ones (default: smooth).\n";

// Every argument is scanned, so "--help" or "-h" anywhere after the command wins over all other
// parsing. Even in the place of a file name it prints the help, so a file called -h cannot be
// named.
bool wantsHelp(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  }
  return false;
}

// Exit status 1 marks a file that could not be read, understood or written; misuse of the command
// line returns 2 instead.
int fail(const std::string& message) {
  std::fprintf(stderr, "model_tool: %s\n", message.c_str());
  return 1;
}

// All three commands that write a file go through this one call, so they share one way of
// replacing the output.
bool writeOutput(const std::string& path, const void* bytes, size_t size) {
  return platform::replaceFileContents(path.c_str(), bytes, size);
}

// Reads a model file as the runtime does, saying why it is refused.
bool readModel(const std::string& path, MeshObjectX& mesh, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!platform::readWholeFile(path.c_str(), bytes)) {
    error = path + ": cannot be read";
    return false;
  }
  // The binary reader is tried first, and only notDdd falls through to the text reader. A file
  // recognised as a .ddd but of another version or damaged is reported as such and never retried
  // as text.
  switch (readDddBytes(mesh, bytes.data(), bytes.size())) {
    case DddRead::ok:
      return true;
    case DddRead::wrongVersion:
      error = path + ": a .ddd file of another version (only 1.02 is read)";
      return false;
    case DddRead::malformed:
      error = path + ": a damaged .ddd file";
      return false;
    case DddRead::notDdd:
      break;
  }
  ImportedModel model;
  // A DDDA text is read into an ImportedModel and then packed into the same MeshObjectX form a
  // .ddd gives. From here on, callers cannot tell which kind of file it was.
  switch (readDddaBytes(model, reinterpret_cast<const char*>(bytes.data()), bytes.size())) {
    case DddaRead::ok:
      packImportedModel(mesh, model);
      return true;
    case DddaRead::notDdda:
      error = path + ": neither a .ddd file nor a DDDA text";
      return false;
    case DddaRead::versionTooHigh:
      error = path + ": a DDDA text of a version above 1.1";
      return false;
    case DddaRead::malformed:
      error = path + ": a damaged DDDA text (a missing or bad number, or an index past its list)";
      return false;
  }
  // Reached only if the text reader returns a value not listed in the switch above.
  return false;
}

void printPart(const char* label, MeshObjectX& part) {
  // The triangle lists and the centre and radius printed below are read after these two calls.
  part.build();
  computeBounds(part);
  // Counts frame 0's triangle vertices in threes, so 36 vertices print as 12 triangles; a part
  // with no frames prints 0.
  size_t triangles = part.frames.empty() ? 0 : part.frames[0].triangles.size() / 3;
  std::printf(
      "%s: %zu frame%s, %zu triangle%s a frame, %zu colour entr%s%s, %zu texture "
      "coordinates\n",
      label, part.frames.size(), part.frames.size() == 1 ? "" : "s", triangles,
      triangles == 1 ? "" : "s", part.colours.size(), part.colours.size() == 1 ? "y" : "ies",
      part.hasVertexColours ? " (vertex colours)" : "", part.texU.size());
  for (size_t f = 0; f < part.frames.size(); ++f) {
    const MeshFrame& frame = part.frames[f];
    float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    for (size_t v = 0; v < frame.triangles.size(); ++v) {
      for (int axis = 0; axis < 3; ++axis) {
        float p = frame.triangles[v].position[axis];
        // The first vertex seeds both low and high on every axis. A model lying wholly at x 2 .. 5
        // therefore prints 2 .. 5, not 0 .. 5. A frame with no vertices prints 0 .. 0.
        if (v == 0 || p < low[axis]) low[axis] = p;
        if (v == 0 || p > high[axis]) high[axis] = p;
      }
    }
    std::printf(
        "  frame %zu: centre (%g, %g, %g), radius %g, box x %g .. %g, y %g .. %g, "
        "z %g .. %g\n",
        f, frame.centre[0], frame.centre[1], frame.centre[2], frame.radius, low[0], high[0], low[1],
        high[1], low[2], high[2]);
  }
}

int info(int argc, char** argv) {
  // Each command shows its help on standard output with status 0 when asked. A wrong argument
  // count prints the same text to standard error with status 2.
  if (wantsHelp(argc, argv)) return std::printf("%s", kInfoHelp), 0;
  if (argc != 1) return std::fprintf(stderr, "%s", kInfoHelp), 2;
  std::string path = argv[0];
  std::vector<uint8_t> bytes;
  if (!platform::readWholeFile(path.c_str(), bytes)) return fail(path + ": cannot be read");
  // A description is recognised by its first four bytes before any model reader runs. Each part it
  // names is then loaded on its own with readModel.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), kDescriptionMark, 4) == 0) {
    ModelDescription description = parseModelDescription(
        reinterpret_cast<const char*>(bytes.data()), bytes.size(), descriptionFolder(path.c_str()));
    std::printf("%s: a description of %zu part%s and %zu texture%s\n", path.c_str(),
                description.parts.size(), description.parts.size() == 1 ? "" : "s",
                description.textures.size(), description.textures.size() == 1 ? "" : "s");
    for (size_t i = 0; i < description.textures.size(); ++i) {
      std::printf("texture %zu: %s\n", i, description.textures[i].c_str());
    }
    for (size_t j = 0; j < description.parts.size(); ++j) {
      const DescribedPart& described = description.parts[j];
      std::string label = "part " + std::to_string(j) + " (" + described.file + ", textures " +
                          std::to_string(described.textureA) + " and " +
                          std::to_string(described.textureB) + ")";
      MeshObjectX part;
      std::string error;
      // A part that cannot be loaded is reported and skipped; the run still ends with status 0.
      if (!readModel(described.file, part, error)) {
        std::printf("%s: not loaded: %s\n", label.c_str(), error.c_str());
        continue;
      }
      printPart(label.c_str(), part);
    }
    return 0;
  }
  MeshObjectX part;
  std::string error;
  if (!readModel(path, part, error)) return fail(error);
  printPart(path.c_str(), part);
  return 0;
}

int toText(int argc, char** argv) {
  if (wantsHelp(argc, argv)) return std::printf("%s", kToTextHelp), 0;
  if (argc != 2) return std::fprintf(stderr, "%s", kToTextHelp), 2;
  MeshObjectX mesh;
  std::string error;
  if (!readModel(argv[0], mesh, error)) return fail(error);
  // The mesh is turned back into an imported model, so the text is written from what the runtime
  // holds, not from the input file's bytes.
  ImportedModel model = importedModelFromMesh(mesh);
  std::string text = writeDddaText(model);
  if (!writeOutput(argv[1], text.data(), text.size())) {
    return fail(std::string(argv[1]) + ": cannot be written");
  }
  // The written text's model is packed again and compared with the loaded mesh. A difference only
  // prints a warning: the file stays written and the status is still 0.
  MeshObjectX again;
  packImportedModel(again, model);
  if (!samePackedForm(mesh, again)) {
    std::fprintf(stderr,
                 "model_tool: %s holds the same triangles within a quantisation step, but it will "
                 "not pack into the same bytes (the model was not made from a text)\n",
                 argv[1]);
  }
  return 0;
}

int toDdd(int argc, char** argv) {
  if (wantsHelp(argc, argv)) return std::printf("%s", kToDddHelp), 0;
  if (argc != 2) return std::fprintf(stderr, "%s", kToDddHelp), 2;
  MeshObjectX mesh;
  std::string error;
  if (!readModel(argv[0], mesh, error)) return fail(error);
  std::vector<uint8_t> bytes = encodeDdd(mesh);
  if (!writeOutput(argv[1], bytes.data(), bytes.size())) {
    return fail(std::string(argv[1]) + ": cannot be written");
  }
  return 0;
}

int importObj(int argc, char** argv) {
  if (wantsHelp(argc, argv)) return std::printf("%s", kImportObjHelp), 0;
  bool keepWinding = false, flat = false;
  int i = 0;
  // Options are read only before OUTPUT. Any other leading "--" argument is misuse, while help
  // flags were already taken by wantsHelp.
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    if (std::strcmp(argv[i], "--keep-winding") == 0) {
      keepWinding = true;
    } else if (std::strcmp(argv[i], "--flat") == 0) {
      flat = true;
    } else {
      return std::fprintf(stderr, "%s", kImportObjHelp), 2;
    }
  }
  // At least OUTPUT and one frame file must remain; each remaining argument becomes one frame, in
  // order.
  if (argc - i < 2) return std::fprintf(stderr, "%s", kImportObjHelp), 2;
  std::string output = argv[i++];
  std::vector<std::string> frames(argv + i, argv + argc);
  tools::ObjImport import;
  std::string error;
  if (!tools::importObjFrames(frames, keepWinding, import, error)) return fail(error);
  // Normals from the OBJ are taken as they are; without them the runtime's own are computed
  // now, since a loaded .ddd counts its normals as final.
  if (!import.hasNormals) tools::giveComputedNormals(import.model, !flat);
  MeshObjectX mesh;
  packImportedModel(mesh, import.model);
  // Checked after packing, because faces can be lost on the way. This check also guards the use of
  // mesh.frames[0] in the summary printed below.
  if (mesh.frames.empty() || mesh.frames[0].packed.empty())
    return fail("the OBJ file has no faces");
  std::vector<uint8_t> bytes = encodeDdd(mesh);
  if (!writeOutput(output, bytes.data(), bytes.size())) return fail(output + ": cannot be written");
  // Built only after encoding, so the triangle list it fills serves just the count printed below;
  // the .ddd bytes come from the packed form.
  mesh.build();
  std::printf("%s: %zu frame%s, %zu triangles a frame, %zu colour entries\n", output.c_str(),
              mesh.frames.size(), mesh.frames.size() == 1 ? "" : "s",
              mesh.frames[0].triangles.size() / 3, mesh.colours.size());
  return 0;
}

}  // namespace

// Each command receives its arguments without the program and command names, so argv[0] inside a
// command is its first operand.
int main(int argc, char** argv) {
  if (argc < 2) return std::fprintf(stderr, "%s", kUsage), 2;
  std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    return std::printf("%s\n%s\n%s\n%s\n%s", kUsage, kInfoHelp, kToTextHelp, kToDddHelp,
                       kImportObjHelp),
           0;
  }
  if (command == "info") return info(argc - 2, argv + 2);
  if (command == "to-text") return toText(argc - 2, argv + 2);
  if (command == "to-ddd") return toDdd(argc - 2, argv + 2);
  if (command == "import-obj") return importObj(argc - 2, argv + 2);
  return std::fprintf(stderr, "%s", kUsage), 2;
}

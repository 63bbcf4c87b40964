// The game's model commands over the slot table.
// Needs: the slots, the builder, the model file writer, the media resolver, number conversion.
#include "models/models_commands.h"

#include <string>

#include "core/number_conversion.h"
#include "core/runtime_error.h"
#include "files/media_resolver.h"
#include "models/ddd_format.h"
#include "models/model_building.h"
#include "models/model_slots.h"

namespace kestrum {

namespace {

// Out-of-range numbers go to failWithError with kErrorInvalidArgument, so only slot numbers in
// range come back from here.
int32_t checkedSlot(double slot) {
  int32_t number = saturateToInt32(slot);
  if (!isModelSlot(number)) failWithError(kErrorInvalidArgument);
  return number;
}

}  // namespace

double loadModel(const BasicString& name, double slot) {
  int32_t number = checkedSlot(slot);
  std::string path;
  // An unresolved name returns 0 before loadSlot runs, so the slot keeps its old model.
  if (resolveMediaFile(generalMediaResolver(), name.cString(), path) != 1) return 0;
  return loadSlot(path.c_str(), number) ? 1 : 0;
}

double saveModel(const BasicString& name, double slot) {
  ModelSlot& target = modelSlot(checkedSlot(slot));
  // Only part 0 is written, so the other parts of a multi-part slot are not saved.
  if (target.parts.empty()) return 0;
  const MeshObjectX& part = target.parts[0];
  // An empty part would replace a good file with a model of nothing.
  if (part.frames.empty() || part.frames[0].packed.empty()) return 0;
  return saveDdd(part, name.cString()) ? 1 : 0;
}

void beginModel(double slot) { beginModelIn(checkedSlot(slot)); }

void addModelVertex(double x, double y, double z, double u, double v, double colour) {
  addModelInputVertex(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
                      static_cast<float>(u), static_cast<float>(v),
                      static_cast<uint32_t>(saturateToInt32(colour)));
}

void newModelStrip() { addModelStripMarker(); }

void endModel() { endModelConstruction(); }

// C++ % keeps the sign of the dividend: 5 gives 2, but -4 gives -1.
void setSmoothingMode(double mode) { setSmoothingModeValue(truncateLikeX86(mode) % 3); }

double getTriangleCount(double slot) {
  const ModelSlot& target = modelSlot(checkedSlot(slot));
  double count = 0;
  for (const MeshObjectX& part : target.parts) {
    // Each triangle takes three vertices in the list, so the integer division drops any trailing
    // partial triangle.
    if (!part.frames.empty()) count += static_cast<double>(part.frames[0].triangles.size() / 3);
  }
  return count;
}

void getTriangle(double slot, double frame, double index, BasicArray& array) {
  const ModelSlot& target = modelSlot(checkedSlot(slot));
  // The array is dimensioned before any check, so every early return still leaves it 3 x 6.
  dimension(array, 3, 6);
  int32_t f = saturateToInt32(frame);
  int32_t i = saturateToInt32(index);
  if (f < 0 || i < 0) return;
  size_t start = static_cast<size_t>(i);
  for (const MeshObjectX& part : target.parts) {
    size_t listSize =
        static_cast<size_t>(f) < part.frames.size() ? part.frames[f].triangles.size() : 0;
    // The index counts through the parts in order. With part 0 holding 6 vertices and part 1
    // holding 9, index 7 skips part 0 and reads vertices 1 .. 3 of part 1.
    if (start >= listSize) {
      start -= listSize;
      continue;
    }
    // A triangle never spills into the next part: with fewer than three vertices left, the rows
    // stay as dimensioned.
    if (listSize - start < 3) return;
    for (int32_t row = 0; row < 3; ++row) {
      const MeshVertex& vertex = part.frames[f].triangles[start + static_cast<size_t>(row)];
      const double columns[6] = {
          vertex.position[0], vertex.position[1],
          vertex.position[2], vertex.u,
          vertex.v,           static_cast<double>(static_cast<int32_t>(vertex.colour))};
      for (int32_t column = 0; column < 6; ++column)
        elementAt(array, row, column) = columns[column];
    }
    // Only the first part that holds the index is read.
    return;
  }
}

}  // namespace kestrum

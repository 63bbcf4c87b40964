// Reading and writing the binary model file.
// Needs: triangle assembly, the normal table's size, little-endian bytes, the file helpers.
#include "models/ddd_format.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "core/little_endian.h"
#include "files/file_bytes.h"
#include "models/normal_table.h"
#include "models/primitive_assembly.h"

namespace kestrum {

namespace {

// A cursor over the file's bytes that never moves past their end.
class ByteReader {
 public:
  ByteReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

  size_t left() const { return size_ - at_; }
  // take does no bounds check of its own: every caller first makes sure, through left() or fits,
  // that the bytes are there, so word, integer and real inherit that precondition.
  const uint8_t* take(size_t count) {
    const uint8_t* start = bytes_ + at_;
    at_ += count;
    return start;
  }
  uint32_t word() { return readLittle32(take(4)); }
  int32_t integer() { return readLittleInt32(take(4)); }
  float real() { return std::bit_cast<float>(word()); }

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t at_ = 0;
};

// True when a count of items of the given size fits in the bytes that are left.
bool fits(int32_t count, size_t itemSize, const ByteReader& in) {
  // Dividing left() instead of multiplying count by itemSize keeps a huge count from overflowing;
  // e.g. 10 bytes left and items of 4: counts 0 to 2 fit, 3 does not, and a negative count never
  // fits.
  return count >= 0 && static_cast<size_t>(count) <= in.left() / itemSize;
}

bool readFrame(ByteReader& in, const MeshObject& mesh, MeshFrame& frame) {
  // Checking the whole 28-byte header at once lets the count, offset and scale reads below run
  // unchecked.
  if (in.left() < kDddFrameHeaderSize) return false;
  int32_t count = in.integer();
  for (float& value : frame.offset) value = in.real();
  for (float& value : frame.scale) value = in.real();
  for (int axis = 0; axis < 3; ++axis) {
    if (!std::isfinite(frame.offset[axis]) || !std::isfinite(frame.scale[axis])) return false;
  }
  // Records are only sized once the count is known to fit, so a large count in a short file cannot
  // allocate more than the file holds.
  if (!fits(count, kDddRecordSize, in)) return false;
  frame.packed.resize(static_cast<size_t>(count));
  for (PackedVertex& record : frame.packed) {
    const uint8_t* r = in.take(kDddRecordSize);
    // The colour check reads mesh.colours, so the colour table must already be filled before any
    // frame is read.
    if (r[3] >= kNormalCount || r[4] >= mesh.colours.size()) return false;
    record.x = r[0];
    record.y = r[1];
    record.z = r[2];
    record.normalIndex = r[3];
    record.colourIndex = r[4];
  }
  return true;
}

DddRead readInto(MeshObject& mesh, const uint8_t* bytes, size_t size) {
  // A file with the magic but under 24 bytes is malformed rather than notDdd, since the magic
  // alone marks the format.
  if (size < 4 || readLittle32(bytes) != kDddMagic) return DddRead::notDdd;
  if (size < kDddHeaderSize) return DddRead::malformed;
  ByteReader in(bytes, size);
  // Steps past the magic already checked through the raw pointer.
  in.take(4);
  if (readLittle64(in.take(8)) != kDddVersionBits) return DddRead::wrongVersion;
  int32_t frameCount = in.integer();
  int32_t colourCount = in.integer();
  int32_t texCount = in.integer();

  // Each table's count is checked against the bytes left before it is sized: colours take 4 bytes
  // each, texture pairs 8.
  if (!fits(colourCount, 4, in)) return DddRead::malformed;
  mesh.colours.resize(static_cast<size_t>(colourCount));
  for (uint32_t& entry : mesh.colours) entry = in.word();

  if (!fits(texCount, 8, in)) return DddRead::malformed;
  mesh.texU.resize(static_cast<size_t>(texCount));
  mesh.texV.resize(static_cast<size_t>(texCount));
  for (int32_t i = 0; i < texCount; ++i) {
    mesh.texU[i] = in.real();
    mesh.texV[i] = in.real();
  }

  // Every frame needs at least its 28-byte header, which bounds frameCount by the bytes left
  // before any frame is allocated.
  if (!fits(frameCount, kDddFrameHeaderSize, in)) return DddRead::malformed;
  mesh.frames.resize(static_cast<size_t>(frameCount));
  // Stays -1 until the first frame; every later frame must then decode into the same triangle
  // count as frame 0.
  int64_t triangles = -1;
  for (MeshFrame& frame : mesh.frames) {
    if (!readFrame(in, mesh, frame)) return DddRead::malformed;
    // Texture coordinate k belongs to record k, so a non-empty table shorter than a frame's
    // records would leave records without coordinates.
    if (texCount > 0 && static_cast<size_t>(texCount) < frame.packed.size()) {
      return DddRead::malformed;
    }
    int64_t count = countTriangles(frame, mesh.colours);
    if (triangles >= 0 && count != triangles) return DddRead::malformed;
    triangles = count;
  }
  mesh.normalsValid = 1;
  return DddRead::ok;
}

void putWord(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t bytes[4];
  writeLittle32(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

void putReal(std::vector<uint8_t>& out, float value) {
  putWord(out, std::bit_cast<uint32_t>(value));
}

}  // namespace

DddRead readDddBytes(MeshObject& mesh, const uint8_t* bytes, size_t size) {
  // Clearing both before and after the read means a failure never leaves a half-filled mesh
  // behind.
  clearMesh(mesh, true);
  DddRead result = readInto(mesh, bytes, size);
  if (result != DddRead::ok) clearMesh(mesh, true);
  return result;
}

std::vector<uint8_t> encodeDdd(const MeshObject& mesh) {
  // Sizes the output up front; e.g. two colours, no texture pairs and one frame of 3 records give
  // 24 + 8 + 0 + 28 + 15 = 75 bytes.
  size_t total = kDddHeaderSize + 4 * mesh.colours.size() + 8 * mesh.texU.size();
  for (const MeshFrame& frame : mesh.frames) {
    total += kDddFrameHeaderSize + kDddRecordSize * frame.packed.size();
  }
  std::vector<uint8_t> out;
  out.reserve(total);
  putWord(out, kDddMagic);
  uint8_t version[8];
  writeLittle64(version, kDddVersionBits);
  out.insert(out.end(), version, version + 8);
  putWord(out, static_cast<uint32_t>(mesh.frames.size()));
  putWord(out, static_cast<uint32_t>(mesh.colours.size()));
  putWord(out, static_cast<uint32_t>(mesh.texU.size()));
  for (uint32_t entry : mesh.colours) putWord(out, entry);
  for (size_t i = 0; i < mesh.texU.size(); ++i) {
    putReal(out, mesh.texU[i]);
    // A texV shorter than texU is padded with 0, so the file holds exactly the texU.size() pairs
    // its header counts.
    putReal(out, i < mesh.texV.size() ? mesh.texV[i] : 0.0f);
  }
  for (const MeshFrame& frame : mesh.frames) {
    putWord(out, static_cast<uint32_t>(frame.packed.size()));
    for (float value : frame.offset) putReal(out, value);
    for (float value : frame.scale) putReal(out, value);
    for (const PackedVertex& record : frame.packed) {
      // The five record bytes go out in the order readFrame takes them back: x, y, z, normal
      // index, colour index.
      const uint8_t bytes[kDddRecordSize] = {record.x, record.y, record.z, record.normalIndex,
                                             record.colourIndex};
      out.insert(out.end(), bytes, bytes + kDddRecordSize);
    }
  }
  return out;
}

bool saveDdd(const MeshObject& mesh, const char* name) {
  std::vector<uint8_t> bytes = encodeDdd(mesh);
  return replaceFileBytes(name, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace kestrum

// Model fixtures: file bytes from the layouts, procedural meshes, the scratch-folder test base.
#include "model_fixtures_support.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "models/ddda_reader.h"
#include "models/imported_model.h"
#include "models/model_building.h"
#include "models/model_graphics.h"
#include "models/model_slots.h"

namespace kestrum::testing {

namespace {

// Appends the bytes little-endian: 0x01020304 becomes 04 03 02 01.
void put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Copies the float's bits with memcpy and writes them as a little-endian word.
void putFloat(std::vector<uint8_t>& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  put32(out, bits);
}

using Vec = std::array<float, 3>;

Vec add(const Vec& a, const Vec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec neg(const Vec& a) { return {-a[0], -a[1], -a[2]}; }
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Orders a triangle so that the runtime's face normal (c - b) x (b - a) points away from the
// origin: the winding that the runtime treats as facing outward.
void addOutwardTriangle(TestMesh& mesh, int32_t a, int32_t b, int32_t c) {
  const auto& p = mesh.frames[0];
  Vec normal = cross(sub(p[c], p[b]), sub(p[b], p[a]));
  // The sum of the corners is three times the centroid and has the same sign in the dot product,
  // so no division is needed. Only frame 0's positions decide the winding.
  Vec centre = add(add(p[a], p[b]), p[c]);
  // Swapping the last two corners reverses the winding, which turns the normal outward. Each face
  // gets colour 0xFFFFFF.
  if (dot(normal, centre) < 0) std::swap(b, c);
  mesh.faces.push_back({{a, b, c}, 0xFFFFFF});
}

}  // namespace

// Lays out the header, the colours and the texture pairs, then each frame. The header holds the
// magic, the version as low then high word, and the frame, colour and texture counts. Each frame
// holds its record count, offset, scale and five-byte records.
std::vector<uint8_t> dddBytes(const DddFile& file) {
  std::vector<uint8_t> out;
  put32(out, file.magic);
  put32(out, static_cast<uint32_t>(file.versionBits));
  put32(out, static_cast<uint32_t>(file.versionBits >> 32));
  // Each count field writes the override when one is set, so a test can make the header disagree
  // with the data that follows.
  put32(out, static_cast<uint32_t>(
                 file.frameCountField.value_or(static_cast<int32_t>(file.frames.size()))));
  put32(out, static_cast<uint32_t>(
                 file.colourCountField.value_or(static_cast<int32_t>(file.colours.size()))));
  put32(out, static_cast<uint32_t>(
                 file.texCountField.value_or(static_cast<int32_t>(file.texCoords.size()))));
  for (uint32_t colour : file.colours) put32(out, colour);
  for (const auto& uv : file.texCoords) {
    putFloat(out, uv[0]);
    putFloat(out, uv[1]);
  }
  for (const DddFrame& frame : file.frames) {
    put32(out, static_cast<uint32_t>(
                   frame.countField.value_or(static_cast<int32_t>(frame.records.size()))));
    for (float value : frame.offset) putFloat(out, value);
    for (float value : frame.scale) putFloat(out, value);
    for (const DddRecord& record : frame.records) {
      out.insert(out.end(), {record.x, record.y, record.z, record.normal, record.colour});
    }
  }
  return out;
}

TestMesh cubeMesh(bool clockwise) {
  // For each face: its normal n and two axes a, b with a x b = n; corners n - a - b, n + a - b,
  // n + a + b, n - a + b run counter-clockwise seen from outside.
  const Vec x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  // Each entry is {n, a, b} with a x b = n; for example y x z = x for the +x face.
  const std::array<std::array<Vec, 3>, 6> faces = {
      {{x, y, z}, {neg(x), z, y}, {y, z, x}, {neg(y), x, z}, {z, x, y}, {neg(z), y, x}}};
  TestMesh mesh;
  mesh.frames.resize(1);
  const std::array<std::array<float, 2>, 4> uvs = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
  for (const auto& face : faces) {
    const Vec& n = face[0];
    const Vec& a = face[1];
    const Vec& b = face[2];
    // Each face gets four vertices of its own with texture coordinates (0,0) to (0,1). The cube
    // therefore has 24 vertices but only 8 distinct positions.
    int32_t first = static_cast<int32_t>(mesh.frames[0].size());
    mesh.frames[0].push_back(sub(sub(n, a), b));
    mesh.frames[0].push_back(sub(add(n, a), b));
    mesh.frames[0].push_back(add(add(n, a), b));
    mesh.frames[0].push_back(add(sub(n, a), b));
    for (const auto& uv : uvs) mesh.uvs.push_back(uv);
    TestMesh::Face quad;
    // The clockwise order keeps the first corner and walks the other three backwards.
    quad.corners = clockwise ? std::vector<int32_t>{first, first + 3, first + 2, first + 1}
                             : std::vector<int32_t>{first, first + 1, first + 2, first + 3};
    mesh.faces.push_back(quad);
  }
  return mesh;
}

TestMesh uvQuadMesh() {
  TestMesh mesh;
  mesh.frames = {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}};
  // Drawing negates the stored v, so storing -y makes the drawn v equal y.
  for (const auto& p : mesh.frames[0]) mesh.uvs.push_back({p[0], -p[1]});  // drawn v = y
  mesh.faces.push_back({{0, 1, 2, 3}, 0xFFFFFF});  // clockwise seen from +z: faces +z
  return mesh;
}

TestMesh sphereMesh(int32_t triangles) {
  // Picks the fewest stacks, at least 2, whose 4 * stacks * (stacks - 1) triangles reach the
  // request, with twice as many slices. For 800 that gives 15 stacks, 30 slices and 840 triangles.
  int32_t stacks = 2;
  while (2 * (2 * stacks) * (stacks - 1) < triangles) ++stacks;
  int32_t slices = 2 * stacks;
  TestMesh mesh;
  mesh.frames.resize(1);
  const double pi = 3.14159265358979323846;
  // Vertices form a (stacks + 1) by (slices + 1) grid, with theta running from the +y pole to the
  // -y pole. The last column repeats the first, and each pole row repeats one point.
  for (int32_t i = 0; i <= stacks; ++i) {
    for (int32_t j = 0; j <= slices; ++j) {
      double theta = pi * i / stacks, phi = 2 * pi * j / slices;
      mesh.frames[0].push_back({static_cast<float>(std::sin(theta) * std::cos(phi)),
                                static_cast<float>(std::cos(theta)),
                                static_cast<float>(std::sin(theta) * std::sin(phi))});
    }
  }
  auto at = [slices](int32_t i, int32_t j) { return i * (slices + 1) + j; };
  for (int32_t i = 0; i < stacks; ++i) {
    for (int32_t j = 0; j < slices; ++j) {
      // The top band skips this triangle and the bottom band skips the next one, because two of
      // their corners would be the same pole point.
      if (i > 0) addOutwardTriangle(mesh, at(i, j), at(i, j + 1), at(i + 1, j));
      if (i < stacks - 1) addOutwardTriangle(mesh, at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
    }
  }
  return mesh;
}

TestMesh gridMesh(int32_t n) {
  TestMesh mesh;
  mesh.frames.resize(1);
  for (int32_t i = 0; i <= n; ++i) {
    for (int32_t j = 0; j <= n; ++j) {
      mesh.frames[0].push_back({static_cast<float>(i), 0, static_cast<float>(j)});
      mesh.uvs.push_back({static_cast<float>(i) / n, static_cast<float>(j) / n});
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = 0; j < n; ++j) {
      int32_t a = i * (n + 1) + j;
      // Quads run a, a + 1, a + n + 2, a + n + 1 over vertices at (i, 0, j) with texture
      // coordinates (i / n, j / n). For n = 2 the first quad is 0, 1, 4, 3.
      mesh.faces.push_back({{a, a + 1, a + n + 2, a + n + 1}, 0xFFFFFF});
    }
  }
  return mesh;
}

TestMesh twoFrameTriangleMesh() {
  TestMesh mesh;
  mesh.frames = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}, {2, 2, 3}, {1, 3, 3}}};
  // Face colour 0x0000FF has its low byte set, and dddaText writes that byte first.
  mesh.faces.push_back({{0, 1, 2}, 0x0000FF});
  return mesh;
}

std::string dddaText(const TestMesh& mesh) {
  std::ostringstream out;
  // Nine significant digits let each float be read back exactly.
  out.precision(9);
  out << "DDDA 1.0\n" << mesh.uvs.size() << "\n";
  for (const auto& uv : mesh.uvs) out << uv[0] << ' ' << uv[1] << "\n";
  out << mesh.faces.size() << "\n";
  // Each face line holds the three colour bytes (low first) and the corner count. Then, per
  // corner, it gives the vertex index and a texture index, which equals the vertex index, or 0
  // when the mesh has no texture coordinates.
  for (const TestMesh::Face& face : mesh.faces) {
    out << (face.colour & 0xFF) << ' ' << ((face.colour >> 8) & 0xFF) << ' '
        << ((face.colour >> 16) & 0xFF) << ' ' << face.corners.size();
    for (int32_t corner : face.corners)
      out << "  " << corner << ' ' << (mesh.uvs.empty() ? 0 : corner);
    out << "\n";
  }
  out << mesh.frames.size() << "\n";
  for (const auto& frame : mesh.frames) {
    out << frame.size() << "\n";
    for (const auto& p : frame) out << p[0] << ' ' << p[1] << ' ' << p[2] << "\n";
  }
  return out.str();
}

MeshObjectX packedPart(const TestMesh& mesh) {
  std::string text = dddaText(mesh);
  ImportedModel model;
  // EXPECT is used rather than ASSERT because gtest's fatal assertions only work in functions
  // returning void. On failure the part is still packed from whatever was read.
  EXPECT_EQ(readDddaBytes(model, text.data(), text.size()), DddaRead::ok);
  MeshObjectX part;
  packImportedModel(part, model);
  return part;
}

void ModelsTest::SetUp() {
  // The folder name joins suite, test and process id, so each test and each parallel process gets
  // its own folder.
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';  // parameterised tests
  }
  folder = std::filesystem::temp_directory_path() /
           ("kestrum_models_" + name + "_" + std::to_string(::getpid()));
  // Removes anything left under the same name before recreating the folder empty.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // Remembers the current directory and TMPDIR, then points both at the folder. Files the code
  // writes by relative path, such as the error log, then land there.
  previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  const char* temp = std::getenv("TMPDIR");
  hadTemp = temp != nullptr;
  if (hadTemp) previousTemp = temp;
  ::setenv("TMPDIR", folder.c_str(), 1);
  // Each test starts with no model slots, no graphics installed and smoothing mode 2.
  clearAllSlots();
  installModelGraphics(nullptr);
  setSmoothingModeValue(2);
}

void ModelsTest::TearDown() {
  // Resets the same global state as SetUp, then restores the directory and TMPDIR, unsetting
  // TMPDIR if it was not set before. Only then is the folder deleted.
  clearAllSlots();
  installModelGraphics(nullptr);
  setSmoothingModeValue(2);
  std::filesystem::current_path(previous);
  if (hadTemp) {
    ::setenv("TMPDIR", previousTemp.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  std::filesystem::remove_all(folder);
}

std::vector<std::string> ModelsTest::errorLog() const {
  std::ifstream in(folder / "ErrorLog.txt", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  size_t start = 0;
  // Splits on CRLF with no empty final entry: "a\r\nb\r\n" gives a and b, and a missing log gives
  // no lines.
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

void ModelsTest::writeFile(const std::string& name, const std::string& bytes) const {
  std::ofstream out(folder / name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void ModelsTest::writeFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
  writeFile(name, std::string(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> ModelsTest::readFile(const std::string& name) const {
  // A missing file reads as empty.
  std::ifstream in(folder / name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

std::vector<uint8_t> bmpBytes(int32_t width, int32_t height, uint32_t colour) {
  // Rows are padded to a multiple of four bytes: width 5 needs 15 bytes, padded to 16.
  uint32_t rowSize = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  uint32_t pixelBytes = rowSize * static_cast<uint32_t>(height);
  // The 14-byte file header and the 40-byte info header add up to the 54-byte offset to the
  // pixels.
  std::vector<uint8_t> out = {'B', 'M'};
  put32(out, 54 + pixelBytes);
  put32(out, 0);
  put32(out, 54);
  put32(out, 40);
  put32(out, static_cast<uint32_t>(width));
  put32(out, static_cast<uint32_t>(height));
  put16(out, 1);
  put16(out, 24);
  put32(out, 0);
  put32(out, pixelBytes);
  put32(out, 2835);
  put32(out, 2835);
  put32(out, 0);
  put32(out, 0);
  for (int32_t row = 0; row < height; ++row) {
    for (int32_t x = 0; x < width; ++x) {
      // Pixels are written blue, green, red, so the high byte of colour comes first.
      out.insert(out.end(), {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                             static_cast<uint8_t>(colour)});
    }
    out.resize(out.size() + (rowSize - static_cast<uint32_t>(width) * 3), 0);
  }
  return out;
}

}  // namespace kestrum::testing

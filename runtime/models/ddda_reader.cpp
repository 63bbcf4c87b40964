// Reading the text model file.
// Tokens are views into the text, never copies, and numbers are converted with from_chars over
// the part of the token that textToNumber would read; a million vertices read in a fraction of
// a second that way.
// Needs: number text, number conversion, imported models.
#include "models/ddda_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/number_conversion.h"

namespace kestrum {

namespace {

constexpr float kNormalsVersion = 1.1f;
constexpr uint64_t kRecordsPerByte = 4;
// Small texts may pack into this many records whatever their size.
constexpr uint64_t kRecordAllowance = 65536;

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

class Tokens {
 public:
  Tokens(const char* text, size_t size) : at_(text), end_(text + size) {}

  // The next token; false at the end of the text or for a token that is too long (then
  // overlong() tells which).
  bool next(std::string_view& token) {
    while (at_ < end_) {
      if (isSeparator(*at_)) {
        ++at_;
      } else if (*at_ == '#') {
        const void* feed = std::memchr(at_, '\n', static_cast<size_t>(end_ - at_));
        at_ = feed != nullptr ? static_cast<const char*>(feed) + 1 : end_;
      } else {
        break;
      }
    }
    if (at_ == end_) return false;
    const char* start = at_;
    while (at_ < end_ && !isSeparator(*at_) && *at_ != '#') ++at_;
    token = std::string_view(start, static_cast<size_t>(at_ - start));
    if (token.size() > kLongestDddaToken) {
      overlong_ = true;
      return false;
    }
    return true;
  }

  bool overlong() const { return overlong_; }
  size_t left() const { return static_cast<size_t>(end_ - at_); }

 private:
  const char* at_;
  const char* end_;
  bool overlong_ = false;
};

class Reader {
 public:
  Reader(const char* text, size_t size) : tokens_(text, size) {}

  // A number where the text may end: 0 there.
  bool optionalNumber(float& value) {
    std::string_view token;
    if (!tokens_.next(token)) {
      value = 0;
      return !tokens_.overlong();
    }
    value = static_cast<float>(dddaNumber(token.data(), token.size()));
    return true;
  }

  // A number inside a counted list: the text must not end here.
  bool number(float& value) {
    std::string_view token;
    if (!tokens_.next(token)) return false;
    value = static_cast<float>(dddaNumber(token.data(), token.size()));
    return true;
  }

  bool finiteNumber(float& value) { return number(value) && std::isfinite(value); }

  bool integer(int32_t& value) {
    float read;
    if (!finiteNumber(read)) return false;
    value = truncateLikeX86(read);
    return true;
  }

  // A count: negative and out-of-range values mean no entries.
  bool count(int32_t& value, bool required) {
    float read;
    if (!(required ? number(read) : optionalNumber(read)) || !std::isfinite(read)) return false;
    value = std::max(truncateLikeX86(read), 0);
    return true;
  }

  // Room to reserve for count items of at least bytesEach bytes of text: never more than the
  // text that is left could hold.
  size_t reservable(int32_t count, size_t bytesEach) const {
    return std::min(static_cast<size_t>(count), tokens_.left() / bytesEach + 1);
  }

  bool first(std::string_view& token) { return tokens_.next(token); }

 private:
  Tokens tokens_;
};

bool readTextureCoordinates(Reader& in, ImportedModel& model) {
  int32_t count;
  if (!in.count(count, false)) return false;
  model.texU.reserve(in.reservable(count, 4));
  model.texV.reserve(in.reservable(count, 4));
  for (int32_t i = 0; i < count; ++i) {
    float u, v;
    if (!in.finiteNumber(u) || !in.finiteNumber(v)) return false;
    model.texU.push_back(u);
    model.texV.push_back(v);
  }
  return true;
}

bool readColourByte(Reader& in, uint8_t& byte) {
  int32_t value;
  if (!in.integer(value) || value < 0 || value > 255) return false;
  byte = static_cast<uint8_t>(value);
  return true;
}

bool readFaces(Reader& in, ImportedModel& model) {
  int32_t count;
  if (!in.count(count, false)) return false;
  model.faces.reserve(in.reservable(count, 8));
  for (int32_t f = 0; f < count; ++f) {
    ImportedFace face;
    int32_t corners;
    if (!readColourByte(in, face.red) || !readColourByte(in, face.green) ||
        !readColourByte(in, face.blue) || !in.count(corners, true)) {
      return false;
    }
    face.firstCorner = static_cast<uint32_t>(model.corners.size());
    face.cornerCount = static_cast<uint32_t>(corners);
    for (int32_t c = 0; c < corners; ++c) {
      ImportedCorner corner;
      if (!in.integer(corner.vertex) || !in.integer(corner.texture)) return false;
      model.corners.push_back(corner);
    }
    model.faces.push_back(face);
  }
  return true;
}

bool readFrames(Reader& in, ImportedModel& model, bool withNormals) {
  int32_t count;
  if (!in.count(count, false)) return false;
  model.frames.reserve(in.reservable(count, 2));
  for (int32_t f = 0; f < count; ++f) {
    int32_t vertexCount;
    if (!in.count(vertexCount, true)) return false;
    std::vector<ImportedVertex>& vertices = model.frames.emplace_back();
    vertices.reserve(in.reservable(vertexCount, 6));
    for (int32_t v = 0; v < vertexCount; ++v) {
      ImportedVertex& vertex = vertices.emplace_back();
      for (float& value : vertex.position) {
        if (!in.finiteNumber(value)) return false;
      }
      if (!withNormals) continue;
      for (float& value : vertex.normal) {
        if (!in.finiteNumber(value)) return false;
      }
    }
  }
  return true;
}

DddaRead readInto(ImportedModel& model, const char* text, size_t size) {
  Reader in(text, size);
  std::string_view token;
  if (!in.first(token) || token != "DDDA") return DddaRead::notDdda;
  float version;
  if (!in.optionalNumber(version)) return DddaRead::malformed;
  if (version > kNormalsVersion) return DddaRead::versionTooHigh;
  if (!readTextureCoordinates(in, model) || !readFaces(in, model) ||
      !readFrames(in, model, version >= kNormalsVersion) || !hasValidIndices(model)) {
    return DddaRead::malformed;
  }
  if (packedRecordCount(model) > kRecordsPerByte * size + kRecordAllowance) {
    return DddaRead::malformed;
  }
  return DddaRead::ok;
}

}  // namespace

double dddaNumber(const char* token, size_t length) {
  const char* p = token;
  const char* end = token + length;
  while (p < end && isBlank(*p)) ++p;
  const char* number = p;
  if (p < end && (*p == '+' || *p == '-')) ++p;
  const char* mantissa = p;
  bool hasDigits = false;
  while (p < end && isDigit(*p)) {
    ++p;
    hasDigits = true;
  }
  if (p < end && *p == '.') {
    ++p;
    while (p < end && isDigit(*p)) {
      ++p;
      hasDigits = true;
    }
  }
  if (!hasDigits) return 0;
  // "0x..." reads as its lone 0, as in textToNumber.
  if (end - mantissa >= 2 && mantissa[0] == '0' && (mantissa[1] == 'x' || mantissa[1] == 'X')) {
    return *number == '-' ? -0.0 : 0.0;
  }
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* exponent = p + 1;
    if (exponent < end && (*exponent == '+' || *exponent == '-')) ++exponent;
    if (exponent < end && isDigit(*exponent)) {
      p = exponent;
      while (p < end && isDigit(*p)) ++p;
    }
  }
  const char* from = *number == '+' ? number + 1 : number;
  double value = 0;
  std::from_chars_result result = std::from_chars(from, p, value);
  if (result.ec == std::errc::result_out_of_range) {
    // Past the range of a double: strtod's infinity or its underflow result.
    char copy[kLongestDddaToken + 1];
    size_t size = std::min(static_cast<size_t>(p - number), kLongestDddaToken);
    std::memcpy(copy, number, size);
    copy[size] = '\0';
    value = std::strtod(copy, nullptr);
  }
  return value;
}

DddaRead readDddaBytes(ImportedModel& model, const char* text, size_t size) {
  model = ImportedModel{};
  DddaRead result = readInto(model, text, size);
  if (result != DddaRead::ok) model = ImportedModel{};
  return result;
}

}  // namespace kestrum

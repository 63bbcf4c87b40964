// Reading and writing little-endian integers byte by byte, as every stored file and packet of
// the runtime holds them (images, archives, channels, sounds, models, the lobby's wire). Byte
// by byte, so that neither the host's byte order nor a misaligned pointer matters.
#pragma once

#include <cstdint>

namespace kestrum {

inline uint16_t readLittle16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

inline uint32_t readLittle32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

inline uint64_t readLittle64(const uint8_t* bytes) {
  return static_cast<uint64_t>(readLittle32(bytes)) |
         static_cast<uint64_t>(readLittle32(bytes + 4)) << 32;
}

inline void writeLittle16(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

inline void writeLittle32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void writeLittle64(uint8_t* bytes, uint64_t value) {
  writeLittle32(bytes, static_cast<uint32_t>(value));
  writeLittle32(bytes + 4, static_cast<uint32_t>(value >> 32));
}

// Signed 32-bit fields (offsets, ids) are the same bytes read as two's complement.
inline int32_t readLittleInt32(const uint8_t* bytes) {
  return static_cast<int32_t>(readLittle32(bytes));
}

inline void writeLittleInt32(uint8_t* bytes, int32_t value) {
  writeLittle32(bytes, static_cast<uint32_t>(value));
}

}  // namespace kestrum

// The lobby's message record and its form on the wire.
// Decided here, for peers built on the networking library the lobby was first written for:
// - Framing is that library's (platform/sockets.h): 'N', 'L', a 16-bit big-endian size.
// - A packet we send is the short form: the record's first 17 + length bytes (magic "KSTN",
//   length, to, from, the text and its terminating zero) followed by one byte, the kind. The
//   kind lives at the record's end, outside those bytes, and the receiver dispatches on it, so
//   it travels last; sending the whole record would cost two kilobytes per short chat line.
// - A packet we receive may be the short form or the whole 2065-byte record as it lies in
//   memory, the kind at offset 2064: the obvious way for such a peer to carry the kind. Text
//   bytes past the length are ignored. With the longest text (2047 bytes) both forms are the
//   same 2065 bytes, so the two readings never disagree.
// Needs: nothing below it; the socket layer carries the packets.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrum {

enum MessageKind : uint8_t {
  kKindJoinRequest = 1,
  kKindJoinAccepted = 2,
  kKindText = 3,
  kKindLeave = 4,
  kKindCountQuery = 101,
  kKindIdAtQuery = 102,
  kKindNameQuery = 103,
  kKindPing = 104,
};

constexpr int32_t kTextCapacity = 2048;
constexpr int32_t kLongestText = kTextCapacity - 1;
constexpr int32_t kToEveryone = -1;
constexpr int32_t kToServer = 0;
constexpr size_t kMessageHeaderSize = 16;
constexpr size_t kPlayerDataSize = 152;
// The whole record, and the largest packet: header, the longest text, its terminator and the
// kind byte.
constexpr size_t kRecordSize = kMessageHeaderSize + kTextCapacity + 1;
constexpr size_t kLargestPacket = kRecordSize;

// In memory the record is 2065 bytes of fields (the compiler may pad its end); the wire form
// is written and read byte by byte, little-endian, so the padding never travels.
struct NetworkMessage {
  char magic[4] = {'K', 'S', 'T', 'N'};
  int32_t length = 0;
  int32_t to = 0;
  int32_t from = 0;
  char text[kTextCapacity] = {};  // zero from length on
  uint8_t kind = 0;
};

// A message with the given fields; the text is cut to the longest that fits.
NetworkMessage makeMessage(uint8_t kind, int32_t to, int32_t from, const void* text = nullptr,
                           int32_t length = 0);

// A message whose text is one 32-bit little-endian number.
NetworkMessage makeNumberMessage(uint8_t kind, int32_t to, int32_t from, int32_t value);

// The 32-bit little-endian number at the start of a message's text.
int32_t messageNumber(const NetworkMessage& message);

// The wire form into packet (room for kLargestPacket bytes); its size.
size_t encodeMessage(const NetworkMessage& message, uint8_t* packet);

// Reads a packet of either form, checking everything before use: the magic, a length from 0
// to 2047 that agrees with the packet's size (short form) or a packet of exactly 2065 bytes
// (whole record), a known kind and, for a join request, 152 bytes of player data. False for
// anything else; message is then unspecified.
bool decodeMessage(const uint8_t* packet, size_t size, NetworkMessage& message);

}  // namespace kestrum

// Building, encoding and checking lobby messages. Every field from the network is checked
// here before anyone uses it, so the rest of the subsystem can trust a decoded message.
#include "net/net_message.h"

#include <cstring>

#include "core/little_endian.h"
namespace kestrum {

namespace {

bool isKnownKind(uint8_t kind) {
  return (kind >= kKindJoinRequest && kind <= kKindLeave) ||
         (kind >= kKindCountQuery && kind <= kKindPing);
}

}  // namespace

NetworkMessage makeMessage(uint8_t kind, int32_t to, int32_t from, const void* text,
                           int32_t length) {
  NetworkMessage message;
  message.kind = kind;
  message.to = to;
  message.from = from;
  if (text == nullptr || length < 0) length = 0;
  if (length > kLongestText) length = kLongestText;
  message.length = length;
  if (length > 0) std::memcpy(message.text, text, static_cast<size_t>(length));
  return message;
}

NetworkMessage makeNumberMessage(uint8_t kind, int32_t to, int32_t from, int32_t value) {
  uint8_t bytes[4];
  writeLittleInt32(bytes, value);
  return makeMessage(kind, to, from, bytes, 4);
}

int32_t messageNumber(const NetworkMessage& message) {
  // The text is zero past its length, so a short payload reads as a smaller number.
  return readLittleInt32(reinterpret_cast<const uint8_t*>(message.text));
}

size_t encodeMessage(const NetworkMessage& message, uint8_t* packet) {
  int32_t length = message.length;
  if (length < 0) length = 0;
  if (length > kLongestText) length = kLongestText;
  std::memcpy(packet, message.magic, 4);
  writeLittleInt32(packet + 4, length);
  writeLittleInt32(packet + 8, message.to);
  writeLittleInt32(packet + 12, message.from);
  std::memcpy(packet + kMessageHeaderSize, message.text, static_cast<size_t>(length));
  packet[kMessageHeaderSize + length] = 0;
  packet[kMessageHeaderSize + length + 1] = message.kind;
  return kMessageHeaderSize + static_cast<size_t>(length) + 2;
}

bool decodeMessage(const uint8_t* packet, size_t size, NetworkMessage& message) {
  if (size < kMessageHeaderSize + 2) return false;
  if (std::memcmp(packet, "KSTN", 4) != 0) return false;
  int32_t length = readLittleInt32(packet + 4);
  if (length < 0 || length > kLongestText) return false;
  bool shortForm = size == kMessageHeaderSize + static_cast<size_t>(length) + 2;
  if (!shortForm && size != kRecordSize) return false;
  uint8_t kind = packet[size - 1];  // last in either form
  if (!isKnownKind(kind)) return false;
  if (kind == kKindJoinRequest && static_cast<size_t>(length) != kPlayerDataSize) return false;
  message = NetworkMessage{};
  message.length = length;
  message.to = readLittleInt32(packet + 8);
  message.from = readLittleInt32(packet + 12);
  std::memcpy(message.text, packet + kMessageHeaderSize, static_cast<size_t>(length));
  message.text[length] = 0;  // whatever the sender put there, the text ends at its length
  message.kind = kind;
  return true;
}

}  // namespace kestrum

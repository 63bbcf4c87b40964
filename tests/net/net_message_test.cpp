// The lobby message on the wire: the short form we send, and the whole 2065-byte record that
// peers which send the record as it lies in memory use; both decode to the same message.
#include "net/net_message.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/net_test_support.h"

namespace kestrum {
namespace {

using Bytes = std::vector<uint8_t>;

// The length is set after makeMessage, so a case can give a length that disagrees with the text
// (2048, -1) and still get a full record to decode; filler goes into the unused text bytes.
Bytes wholeRecord(int32_t length, int32_t to, int32_t from, const std::string& text, uint8_t kind,
                  uint8_t filler) {
  NetworkMessage message =
      makeMessage(kind, to, from, text.data(), static_cast<int32_t>(text.size()));
  message.length = length;
  return testing::wholeRecord(message, filler);
}

// Encodes into a buffer of kLargestPacket bytes, then shrinks it to the size encodeMessage
// returns.
Bytes shortForm(const NetworkMessage& message) {
  Bytes packet(kLargestPacket);
  packet.resize(encodeMessage(message, packet.data()));
  return packet;
}

TEST(NetMessageTest, SendsTheShortFormAndReadsItBack) {
  NetworkMessage sent = makeMessage(kKindText, 102, 101, "hello", 5);
  Bytes packet = shortForm(sent);
  // 16 header bytes, 5 text bytes, the terminator and the kind make 23, so the terminator sits at
  // 16 + 5 = 21 and the kind at 22.
  ASSERT_EQ(packet.size(), 16u + 5 + 1 + 1);
  EXPECT_EQ(packet[21], 0);          // the text's terminator
  EXPECT_EQ(packet[22], kKindText);  // then the kind
  NetworkMessage got;
  ASSERT_TRUE(decodeMessage(packet.data(), packet.size(), got));
  EXPECT_EQ(std::string(got.text), "hello");
  EXPECT_EQ(got.to, 102);
  EXPECT_EQ(got.from, 101);
  EXPECT_EQ(got.kind, kKindText);
}

TEST(NetMessageTest, TheWholeRecordIsReadAsWell) {
  struct Case {
    const char* name;
    Bytes packet;
    bool accepted;
    uint8_t kind;
    std::string text;
  };
  std::string longest(kLongestText, 'w');
  Bytes join =
      wholeRecord(kPlayerDataSize, 0, 0, std::string(9, '\0') + "peer", kKindJoinRequest, 0);
  // A kind byte of 5, which this table expects to be refused. It is also reused one byte short,
  // which shows that the record's full size is required.
  Bytes wrongKind = wholeRecord(3, 101, 102, "abc", 5, 0);
  const Case cases[] = {
      {"a text with garbage after it", wholeRecord(3, 101, 102, "abc", kKindText, 0xEE), true,
       kKindText, "abc"},
      {"an empty ping", wholeRecord(0, 0, 101, "", kKindPing, 0), true, kKindPing, ""},
      {"the longest text", wholeRecord(kLongestText, -1, 101, longest, kKindText, 0), true,
       kKindText, longest},
      {"a join request", join, true, kKindJoinRequest, ""},
      {"an unknown kind at the record's end", wrongKind, false, 0, ""},
      {"a length of 2048", wholeRecord(2048, 101, 102, "abc", kKindText, 0), false, 0, ""},
      {"a negative length", wholeRecord(-1, 101, 102, "abc", kKindText, 0), false, 0, ""},
      {"one byte short of the record", Bytes(wrongKind.begin(), wrongKind.end() - 1), false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NetworkMessage got;
    ASSERT_EQ(decodeMessage(c.packet.data(), c.packet.size(), got), c.accepted);
    if (!c.accepted) continue;
    EXPECT_EQ(got.kind, c.kind);
    if (c.kind != kKindJoinRequest) {
      EXPECT_EQ(std::string(got.text), c.text);
    }
    // Even when 0xEE filler follows the text in the record, the decoded text ends with a zero at
    // its length.
    EXPECT_EQ(got.text[got.length], 0);
  }
  NetworkMessage got;
  ASSERT_TRUE(decodeMessage(join.data(), join.size(), got));
  EXPECT_EQ(std::string(got.text + 9), "peer");
}

}  // namespace
}  // namespace kestrum

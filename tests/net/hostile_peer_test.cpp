// A hostile peer changes nothing for the others: raw sockets send the host malformed packets,
// floods of connections, half packets and forged sender ids, while honest players talk.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/net_test_support.h"
#include "net/network.h"

namespace kestrum {
namespace {

using testing::awaitMessage;
using testing::encoded;
using testing::frame;
using testing::RawPeer;
using testing::text;

class HostilePeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port = testing::freePort();
    std::string portText = testing::portText(port);
    ASSERT_EQ(hostSession(host, portText.c_str()), 1.0);
    alice = text(addPlayer(host, "alice"));
    ASSERT_EQ(joinSession(guest, BasicString("127.0.0.1"), portText.c_str()), 1.0);
    bob = text(addPlayer(guest, "bob"));
    ASSERT_NE(bob, "-1");
  }

  // Honest players still reach each other, every message whole and in order.
  void expectHonestTrafficIntact(const std::string& tag) {
    for (int i = 0; i < 5; ++i) {
      std::string line =
          tag + " " + std::to_string(i) + std::string(static_cast<size_t>(i) * 300, '.');
      ASSERT_EQ(sendMessage(host, alice.c_str(), bob.c_str(), line.c_str()), 1.0);
      ASSERT_EQ(sendMessage(guest, bob.c_str(), alice.c_str(), line.c_str()), 1.0);
    }
    for (int i = 0; i < 5; ++i) {
      std::string line =
          tag + " " + std::to_string(i) + std::string(static_cast<size_t>(i) * 300, '.');
      EXPECT_EQ(awaitMessage(guest, bob), line);
      EXPECT_EQ(text(lastSender(guest)), alice);
      EXPECT_EQ(awaitMessage(host, alice), line);
      EXPECT_EQ(text(lastSender(host)), bob);
    }
    EXPECT_EQ(playerCount(guest), 2.0 + extraPlayers);
  }

  uint16_t port = 0;
  NetworkRecord host;
  NetworkRecord guest;
  std::string alice;
  std::string bob;
  int extraPlayers = 0;
};

// Builds a raw packet: header fields as given, then text bytes, then the kind byte.
std::vector<uint8_t> rawPacket(const char* magic, int32_t length, int32_t to, int32_t from,
                               size_t textBytes, uint8_t kind) {
  std::vector<uint8_t> packet(16 + textBytes + 1, 0);
  std::memcpy(packet.data(), magic, 4);
  std::memcpy(packet.data() + 4, &length, 4);
  std::memcpy(packet.data() + 8, &to, 4);
  std::memcpy(packet.data() + 12, &from, 4);
  std::fill(packet.begin() + 16, packet.end() - 1, 'A');
  packet.back() = kind;
  return packet;
}

TEST_F(HostilePeerTest, MalformedPacketsAreDroppedAndTheSenderStaysHarmless) {
  RawPeer peer(port);
  int32_t me = peer.join("mallory");
  ASSERT_GE(me, kFirstPlayerId);
  extraPlayers = 1;
  int32_t to = std::stoi(alice);
  struct Case {
    const char* name;
    std::vector<uint8_t> packet;
  };
  const std::vector<Case> cases = {
      {"negative length", rawPacket("KSTN", -1, to, me, 1, kKindText)},
      {"length 2048", rawPacket("KSTN", 2048, to, me, 2049, kKindText)},
      {"length far past the text", rawPacket("KSTN", 1 << 30, to, me, 10, kKindText)},
      {"length longer than the packet", rawPacket("KSTN", 50, to, me, 10, kKindText)},
      {"length shorter than the packet", rawPacket("KSTN", 2, to, me, 10, kKindText)},
      {"no terminator byte", rawPacket("KSTN", 10, to, me, 10, kKindText)},
      {"shorter than its header", std::vector<uint8_t>{'K', 'S', 'T', 'N', 0, 0, 0}},
      {"empty packet", {}},
      {"wrong magic", rawPacket("KSTX", 3, to, me, 4, kKindText)},
      {"join data of 151 bytes", rawPacket("KSTN", 151, 0, 0, 152, kKindJoinRequest)},
      {"join data of 153 bytes", rawPacket("KSTN", 153, 0, 0, 154, kKindJoinRequest)},
      {"unknown kind 0", rawPacket("KSTN", 3, to, me, 4, 0)},
      {"unknown kind 5", rawPacket("KSTN", 3, to, me, 4, 5)},
      {"unknown kind 200", rawPacket("KSTN", 3, to, me, 4, 200)},
  };
  for (const Case& bad : cases) {
    SCOPED_TRACE(bad.name);
    peer.writeBytes(frame(bad.packet));
    // The connection is still served: a well-formed text right after it arrives alone.
    std::string marker = std::string("after ") + bad.name;
    peer.writeMessage(
        makeMessage(kKindText, to, me, marker.c_str(), static_cast<int32_t>(marker.size())));
    EXPECT_EQ(awaitMessage(host, alice), marker);
    EXPECT_EQ(text(receiveMessage(host, alice.c_str())), "");
  }
  expectHonestTrafficIntact("after garbage");
}

TEST_F(HostilePeerTest, AConnectionThatKeepsSendingGarbageIsClosed) {
  RawPeer peer(port);
  ASSERT_TRUE(peer.connected());
  for (int i = 0; i < 20; ++i) peer.writeBytes(frame(std::vector<uint8_t>(40, 0xEE)));
  EXPECT_TRUE(peer.closedByHost());
  // A stream that is not even framed: its first bytes claim a huge packet, then it closes.
  RawPeer http(port);
  const std::string request = "GET / HTTP/1.0\r\n\r\n";
  http.writeBytes(std::vector<uint8_t>(request.begin(), request.end()));
  expectHonestTrafficIntact("after floods");
}

TEST_F(HostilePeerTest, ConnectionsPastTheLimitAreClosedAtOnce) {
  std::vector<std::unique_ptr<RawPeer>> crowd;
  for (int i = 0; i < 150; ++i) crowd.push_back(std::make_unique<RawPeer>(port));
  int closed = 0;
  for (auto& peer : crowd) closed += peer->closedByHost(20) ? 1 : 0;
  // The host's own connection and the guest's hold two of the hundred places.
  EXPECT_EQ(closed, 52);
  expectHonestTrafficIntact("in a crowd");
  crowd.clear();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Once the crowd has gone, newcomers get in again.
  RawPeer late(port);
  EXPECT_GE(late.join("late"), kFirstPlayerId);
  extraPlayers = 1;
  expectHonestTrafficIntact("after the crowd");
}

TEST_F(HostilePeerTest, AStalledHalfPacketHoldsUpNobodyAndCompletesLater) {
  RawPeer peer(port);
  int32_t me = peer.join("slow");
  ASSERT_GE(me, kFirstPlayerId);
  extraPlayers = 1;
  std::vector<uint8_t> bytes =
      frame(encoded(makeMessage(kKindText, std::stoi(bob), me, "finally", 7)));
  std::vector<uint8_t> firstHalf(bytes.begin(), bytes.begin() + 9);
  std::vector<uint8_t> secondHalf(bytes.begin() + 9, bytes.end());
  peer.writeBytes(firstHalf);
  expectHonestTrafficIntact("while stalled");
  peer.writeBytes(secondHalf);
  EXPECT_EQ(awaitMessage(guest, bob), "finally");
  EXPECT_EQ(text(lastSender(guest)), std::to_string(me));
}

TEST_F(HostilePeerTest, NoPeerSpeaksForAnotherPlayerOrForTheServer) {
  RawPeer peer(port);
  int32_t me = peer.join("mallory");
  ASSERT_GE(me, kFirstPlayerId);
  extraPlayers = 1;
  int32_t aliceId = std::stoi(alice);
  int32_t bobId = std::stoi(bob);
  // Texts under another player's id, to one player and to everyone.
  peer.writeMessage(makeMessage(kKindText, bobId, aliceId, "forged", 6));
  peer.writeMessage(makeMessage(kKindText, kToEveryone, bobId, "forged all", 10));
  // A leave for someone else, and a query asked in someone else's name.
  peer.writeMessage(makeMessage(kKindLeave, kToServer, bobId));
  peer.writeMessage(makeMessage(kKindCountQuery, kToServer, aliceId));
  // Server answers and id grants from a peer: to the host's own players they are nothing.
  peer.writeMessage(makeNumberMessage(kKindCountQuery, aliceId, 0, 999));
  peer.writeMessage(makeMessage(kKindJoinAccepted, aliceId, 0));
  // The peer's own text under its own id still goes through, after all of the above.
  peer.writeMessage(makeMessage(kKindText, bobId, me, "genuine", 7));
  EXPECT_EQ(awaitMessage(guest, bob), "genuine");
  EXPECT_EQ(text(lastSender(guest)), std::to_string(me));
  EXPECT_EQ(text(receiveMessage(host, alice.c_str())), "");
  NetworkMessage answer;
  EXPECT_FALSE(peer.readMessage(kKindCountQuery, answer, 100));
  EXPECT_EQ(playerCount(host), 3.0);
  EXPECT_EQ(text(playerName(host, bob.c_str())), "bob");
  expectHonestTrafficIntact("after forgeries");
}

TEST_F(HostilePeerTest, APeerThatLeavesOrDropsTakesOnlyItsOwnPlayers) {
  {
    RawPeer peer(port);
    int32_t first = peer.join("one");
    int32_t second = peer.join("two");
    ASSERT_GE(first, kFirstPlayerId);
    ASSERT_GT(second, first);
    EXPECT_EQ(playerCount(host), 4.0);
    peer.writeMessage(makeMessage(kKindLeave, kToServer, first));
    peer.writeMessage(makeMessage(kKindCountQuery, kToServer, second));
    NetworkMessage answer;
    ASSERT_TRUE(peer.readMessage(kKindCountQuery, answer));
    EXPECT_EQ(messageNumber(answer), 3);
  }
  for (int round = 0; round < 100 && playerCount(host) != 2.0; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  expectHonestTrafficIntact("after the drop");
}

}  // namespace
}  // namespace kestrum

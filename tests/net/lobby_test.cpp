// The lobby between instances: two or more records in one test process (and one test with a
// second process), talking over loopback through one host.
#include "net/network.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "net/net_test_support.h"

namespace kestrum {
namespace {

using testing::awaitMessage;
using testing::freePort;
using testing::text;

// Each test hosts a fresh session on a free port. The port is kept as text because hosting and
// joining both take it as text.
class LobbyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port = testing::portText(freePort());
    ASSERT_EQ(hostSession(host, port.c_str()), 1.0);
  }

  double join(NetworkRecord& net) {
    return joinSession(net, BasicString("127.0.0.1"), port.c_str());
  }

  std::string port;
  NetworkRecord host;
  NetworkRecord guest;
};

TEST_F(LobbyTest, TheHostGivesIdsFromOneHundredOneAndNeverReusesThem) {
  EXPECT_EQ(text(addPlayer(host, "alice")), "101");
  EXPECT_EQ(text(addPlayer(host, "bert")), "102");
  // Every join goes to loopback on the fixture's port.
  ASSERT_EQ(join(guest), 1.0);
  // The join's probe player took 103 and left again.
  EXPECT_EQ(text(addPlayer(guest, "carol")), "104");
  // A count of three shows the probe player from the join is not on the list, even though it used
  // up an id.
  EXPECT_EQ(playerCount(host), 3.0);
}

TEST_F(LobbyTest, TextsReachOnePlayerOrEveryoneInOrderWithTheirSender) {
  std::string alice = text(addPlayer(host, "alice"));
  ASSERT_EQ(join(guest), 1.0);
  std::string bob = text(addPlayer(guest, "bob"));
  std::string carol = text(addPlayer(guest, "carol"));

  // Three texts are sent before any is read; the guest's queue for bob must give them back in the
  // order they were sent.
  for (const char* line : {"one", "two", "three"}) {
    EXPECT_EQ(sendMessage(host, alice.c_str(), bob.c_str(), line), 1.0);
  }
  EXPECT_EQ(awaitMessage(guest, bob), "one");
  EXPECT_EQ(awaitMessage(guest, bob), "two");
  EXPECT_EQ(awaitMessage(guest, bob), "three");
  EXPECT_EQ(text(lastSender(guest)), alice);
  // A text addressed to bob reaches only bob, so carol's queue on the same record stays empty.
  EXPECT_EQ(text(receiveMessage(guest, carol.c_str())), "");

  // Recipient 0 is everyone, the sender included, each exactly once.
  EXPECT_EQ(sendMessage(guest, carol.c_str(), "0", "hello all"), 1.0);
  for (auto [net, id] : {std::pair{&host, alice}, {&guest, bob}, {&guest, carol}}) {
    EXPECT_EQ(awaitMessage(*net, id), "hello all") << id;
    EXPECT_EQ(text(lastSender(*net)), carol);
  }
  // The 50 ms pause gives any duplicate copy of the broadcast time to arrive before the queues are
  // checked for emptiness.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (auto [net, id] : {std::pair{&host, alice}, {&guest, bob}, {&guest, carol}}) {
    EXPECT_EQ(text(receiveMessage(*net, id.c_str())), "") << id;
  }
}

TEST_F(LobbyTest, AnEmptyQueueGivesTheEmptyTextAndKeepsTheLastSender) {
  std::string alice = text(addPlayer(host, "alice"));
  std::string bert = text(addPlayer(host, "bert"));
  // Before any message has been received, the last sender reads "0".
  EXPECT_EQ(text(lastSender(host)), "0");
  sendMessage(host, bert.c_str(), alice.c_str(), "hi");
  ASSERT_EQ(awaitMessage(host, alice), "hi");
  EXPECT_EQ(text(receiveMessage(host, alice.c_str())), "");
  // Reading from an empty queue, or from an id nobody holds, gives the empty text and leaves the
  // last sender as it was.
  EXPECT_EQ(text(receiveMessage(host, "999")), "");
  EXPECT_EQ(text(lastSender(host)), bert);
}

TEST_F(LobbyTest, QueriesAnswerFromTheServersList) {
  std::string alice = text(addPlayer(host, "alice"));
  ASSERT_EQ(join(guest), 1.0);
  std::string bob = text(addPlayer(guest, "bob"));
  EXPECT_EQ(playerCount(guest), 2.0);
  EXPECT_EQ(text(playerIdAt(guest, 0)), alice);
  // The index is truncated: 1.9 reads as 1, which is bob. Indexes 2 and -1 fall outside the two
  // players and give "0".
  EXPECT_EQ(text(playerIdAt(guest, 1.9)), bob);
  EXPECT_EQ(text(playerIdAt(guest, 2)), "0");
  EXPECT_EQ(text(playerIdAt(guest, -1)), "0");
  EXPECT_EQ(text(playerName(host, bob.c_str())), "bob");
  EXPECT_EQ(text(playerName(guest, alice.c_str())), "alice");
  EXPECT_EQ(text(playerName(guest, "999")), "");
}

TEST_F(LobbyTest, NamesAreCutTo127Bytes) {
  std::string longName(300, 'n');
  std::string id = text(addPlayer(host, longName.c_str()));
  // A 300-byte name is stored as its first 127 bytes.
  EXPECT_EQ(text(playerName(host, id.c_str())), longName.substr(0, 127));
}

TEST_F(LobbyTest, TheLongestTextArrivesWholeAndALongerOneIsCut) {
  std::string alice = text(addPlayer(host, "alice"));
  ASSERT_EQ(join(guest), 1.0);
  std::string bob = text(addPlayer(guest, "bob"));
  // 2047 characters arrive whole. Adding "xyz" gives 2050 characters, which are cut back to the
  // same 2047, and the send still reports 1.0.
  std::string longest(2047, ' ');
  for (size_t i = 0; i < longest.size(); ++i) longest[i] = static_cast<char>('a' + i % 26);
  EXPECT_EQ(sendMessage(host, alice.c_str(), bob.c_str(), longest.c_str()), 1.0);
  EXPECT_EQ(awaitMessage(guest, bob), longest);
  EXPECT_EQ(sendMessage(host, alice.c_str(), bob.c_str(), (longest + "xyz").c_str()), 1.0);
  EXPECT_EQ(awaitMessage(guest, bob), longest);
}

TEST_F(LobbyTest, LeavingAndProgramStopTakePlayersOffTheList) {
  std::string alice = text(addPlayer(host, "alice"));
  ASSERT_EQ(join(guest), 1.0);
  std::string bob = text(addPlayer(guest, "bob"));
  std::string carol = text(addPlayer(guest, "carol"));
  ASSERT_EQ(playerCount(host), 3.0);

  EXPECT_EQ(leavePlayer(guest, carol.c_str()), 1.0);
  // The leave travels on the guest's connection: ask there, after it, so it has been served.
  EXPECT_EQ(playerCount(guest), 2.0);
  // Both texts travel on one connection in order, so once "still here" has reached bob, the text
  // to carol would already have arrived if it had been delivered.
  sendMessage(host, alice.c_str(), carol.c_str(), "gone?");
  sendMessage(host, alice.c_str(), bob.c_str(), "still here");
  EXPECT_EQ(awaitMessage(guest, bob), "still here");
  EXPECT_EQ(text(receiveMessage(guest, carol.c_str())), "");

  // Program stop: the worker ends first, then each local player's farewell goes out.
  NetworkRecord* other = createNetwork();
  ASSERT_EQ(join(*other), 1.0);
  ASSERT_NE(text(addPlayer(*other, "dora")), "-1");
  ASSERT_EQ(playerCount(host), 3.0);
  shutdownNetwork(other);
  shutdownNetwork(nullptr);
  // The host learns of the farewell asynchronously, so the count is polled for up to 100 rounds of
  // 10 ms, one second in all.
  for (int round = 0; round < 100 && playerCount(host) != 2.0; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(playerCount(host), 2.0);
  EXPECT_EQ(text(playerName(host, bob.c_str())), "bob");
}

TEST_F(LobbyTest, APlayerWhoseConnectionDropsLeavesTheList) {
  std::string alice = text(addPlayer(host, "alice"));
  ASSERT_EQ(join(guest), 1.0);
  ASSERT_NE(text(addPlayer(guest, "bob")), "-1");
  ASSERT_EQ(playerCount(host), 2.0);
  // The worker is stopped and the socket dropped, with no leave sent, so only the closed
  // connection tells the host that bob is gone.
  stopNetworkWorker(guest);
  guest.clientSocket.reset();
  for (int round = 0; round < 100 && playerCount(host) != 1.0; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(playerCount(host), 1.0);
}

TEST_F(LobbyTest, ARecordWithoutASessionAnswersAtOnceWithItsFailureResults) {
  NetworkRecord idle;
  auto start = std::chrono::steady_clock::now();
  // With no session, every call answers with its failure value and never waits on the network,
  // which the one-second bound checks. Leaving still reports 1.0.
  EXPECT_EQ(text(addPlayer(idle, "nobody")), "-1");
  EXPECT_EQ(playerCount(idle), 0.0);
  EXPECT_EQ(text(playerIdAt(idle, 0)), "0");
  EXPECT_EQ(text(playerName(idle, "101")), "NO_DATA");
  EXPECT_EQ(sendMessage(idle, "101", "0", "x"), 0.0);
  EXPECT_EQ(leavePlayer(idle, "101"), 1.0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(LobbyJoinTest, AJoinWhereNobodyListensGivesZeroWithinTheBoundedWait) {
  NetworkRecord net;
  std::string port = testing::portText(freePort());
  auto start = std::chrono::steady_clock::now();
  // An empty host with nobody listening, a name that cannot resolve, and port 70000, which is
  // above 65535, all fail, and all three fit inside five seconds. After the failed joins, a send
  // also fails.
  EXPECT_EQ(joinSession(net, BasicString(""), port.c_str()), 0.0);
  EXPECT_EQ(joinSession(net, BasicString("no-such-host.invalid"), port.c_str()), 0.0);
  EXPECT_EQ(joinSession(net, BasicString("localhost"), "70000"), 0.0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(sendMessage(net, "101", "0", "x"), 0.0);
}

TEST(LobbyJoinTest, APeerThatAcceptsButNeverAnswersTimesTheJoinOut) {
  // The server accepts the connection but never answers the join. The bounds of 4.9 s and 7 s show
  // the join waits about five seconds before giving 0.
  testing::OneShotServer silent([](int) { return false; });
  NetworkRecord net;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(joinSession(net, BasicString("127.0.0.1"), testing::portText(silent.port()).c_str()),
            0.0);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(4900));
  EXPECT_LT(waited, std::chrono::seconds(7));
}

TEST(LobbyPortTest, PortZeroMeansTheDefaultPort) {
  NetworkRecord host;
  // Port "0" hosts on kDefaultPort, and a direct connect to loopback proves the listener is there.
  ASSERT_EQ(hostSession(host, "0"), 1.0) << "port 27013 is taken on this machine";
  int probe = platform::connectTo({platform::kLoopbackHost, kDefaultPort}, 1000);
  EXPECT_GE(probe, 0);
  platform::closeSocket(probe);
  EXPECT_EQ(text(addPlayer(host, "first")), "101");
  NetworkRecord guest;
  // The same empty host that failed with a free port succeeds here, so "" reaches a local host and
  // "-5", like "0", goes to the default port.
  EXPECT_EQ(joinSession(guest, BasicString(""), "-5"), 1.0);
}

TEST(LobbyAddressTest, LoopbackIsListedOnlyWhenThereIsNoOtherAddress) {
  struct Case {
    std::vector<uint32_t> hosts;
    const char* text;
  };
  const Case cases[] = {
      {{0x7F000001, 0xC0A80105}, "192.168.1.5"},
      {{0x7F000001, 0x0A000002, 0xC0A80105}, "10.0.0.2|192.168.1.5"},
      {{0x0A000002, 0x7F000001}, "10.0.0.2"},
      {{0x7F000001, 0x7F000101}, "127.0.0.1|127.0.1.1"},  // loopback alone: that is all there is
      {{0x7F000001}, "127.0.0.1"},
      {{}, ""},
  };
  // The cases show loopback entries disappear whenever any other address exists, and the rest are
  // joined with '|' in the given order. Loopback entries are kept only when nothing else is
  // present, and an empty list gives "".
  for (const Case& c : cases) EXPECT_EQ(localAddressText(c.hosts), c.text) << c.text;

  // On this machine: the first address shown is one a friend can join, when there is one.
  NetworkRecord net;
  std::string shown = text(localAddresses(net));
  bool onlyLoopback = true;
  // ">>" binds tighter than "==", so each host counts as loopback when its top byte is 127.
  for (uint32_t host : platform::localHosts()) onlyLoopback = onlyLoopback && host >> 24 == 127;
  // rfind with position 0 is a starts-with test: the shown text starts with "127." exactly when
  // loopback is all this machine has.
  EXPECT_EQ(shown.rfind("127.", 0) == 0, onlyLoopback) << shown;
}

TEST_F(LobbyTest, IdTextsAreReadAsEveryNumberTextIs) {
  std::string alice = text(addPlayer(host, "alice"));
  ASSERT_EQ(alice, "101");
  ASSERT_EQ(join(guest), 1.0);
  std::string bob = text(addPlayer(guest, "bob"));
  struct Case {
    const char* idText;
    bool namesAlice;
  };
  // An id text is read as a decimal number. Leading spaces, a fraction, an exponent and trailing
  // letters still give 101. A hex prefix does not, even though 0x65 equals 101.
  const Case cases[] = {
      {"101", true},   {" 101", true},  {"101.9", true},  {"1.01e2", true},
      {"0x65", false}, {"0X65", false}, {"+0x65", false}, {"101abc", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idText);
    // Each message's text is its own id text, so what arrives shows which case it came from.
    ASSERT_EQ(sendMessage(guest, bob.c_str(), alice.c_str(), c.idText), 1.0);
    if (c.namesAlice) {
      EXPECT_EQ(awaitMessage(host, c.idText), c.idText);
      continue;
    }
    // Given time to arrive, the message is not reached through this text; it waits for alice.
    std::string got;
    // Up to 20 tries, 5 ms apart, give the message time to arrive before concluding it cannot be
    // reached through this text.
    for (int round = 0; round < 20 && got.empty(); ++round) {
      got = text(receiveMessage(host, c.idText));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(got, "");
    EXPECT_EQ(awaitMessage(host, alice), c.idText);
  }
  // A port is read the same way: "0x..." is not the host's port, whatever its hex digits say.
  char hexPort[16];
  // The port written in hex with a "0x" prefix does not read as the host's port, so the join
  // fails.
  std::snprintf(hexPort, sizeof hexPort, "0x%x", std::stoi(port));
  NetworkRecord other;
  EXPECT_EQ(joinSession(other, BasicString("127.0.0.1"), hexPort), 0.0);
}

TEST_F(LobbyTest, APeerThatSendsWholeRecordsJoinsAndTalks) {
  std::string alice = text(addPlayer(host, "alice"));
  testing::RawPeer peer(static_cast<uint16_t>(std::stoi(port)));
  ASSERT_TRUE(peer.connected());
  char data[kPlayerDataSize] = {};
  // The name goes at byte 9 of the player data, with at most 127 characters plus a terminator. The
  // host reads it from there, as the playerName check on the accepted id shows.
  std::snprintf(data + 9, 128, "%s", "record");
  peer.writeBytes(testing::frame(testing::wholeRecord(
      makeMessage(kKindJoinRequest, kToServer, 0, data, kPlayerDataSize), 0xCC)));
  NetworkMessage accepted;
  ASSERT_TRUE(peer.readMessage(kKindJoinAccepted, accepted));
  // The host's accepted message carries the new id in its to field, and that id is used both to
  // look up the name and as the sender of the next text.
  EXPECT_EQ(text(playerName(host, std::to_string(accepted.to).c_str())), "record");
  peer.writeBytes(testing::frame(testing::wholeRecord(
      makeMessage(kKindText, std::stoi(alice), accepted.to, "whole", 5), 0xCC)));
  EXPECT_EQ(awaitMessage(host, alice), "whole");
  EXPECT_EQ(text(lastSender(host)), std::to_string(accepted.to));
}

// A second process joins the host of this one, as two games on one machine would. The child
// is started before any thread exists here and waits for the host to open.
TEST(LobbyProcessTest, AnotherProcessJoinsTalksAndSaysFarewell) {
  std::string port = testing::portText(freePort());
  // The fork comes before any thread exists in this process, because a forked child keeps only the
  // calling thread. The child retries its join for up to 100 rounds of 20 ms while the parent
  // opens the host.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    NetworkRecord* net = createNetwork();
    bool joined = false;
    for (int round = 0; round < 100 && !joined; ++round) {
      joined = joinSession(*net, BasicString("localhost"), port.c_str()) == 1.0;
      if (!joined) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string me = text(addPlayer(*net, "child"));
    // Speak once the host's own player is there to hear it.
    for (int round = 0; round < 100 && playerCount(*net) < 2.0; ++round) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Recipient "0" sends to everyone, so the host's alice hears the ping. ok is false if the join
    // or addPlayer failed, and then the loop below is skipped.
    bool ok = joined && me != "-1" && sendMessage(*net, me.c_str(), "0", "ping") == 1.0;
    bool answered = false;
    for (int round = 0; ok && round < 5 && !answered; ++round) {
      answered = awaitMessage(*net, me) == "pong";
    }
    shutdownNetwork(net);
    // _exit leaves the copied process without running the test framework's teardown or exit
    // handlers; the parent reads only the exit status.
    _exit(answered ? 0 : 1);
  }
  NetworkRecord host;
  ASSERT_EQ(hostSession(host, port.c_str()), 1.0);
  std::string alice = text(addPlayer(host, "alice"));
  EXPECT_EQ(awaitMessage(host, alice), "ping");
  std::string sender = text(lastSender(host));
  EXPECT_EQ(text(playerName(host, sender.c_str())), "child");
  sendMessage(host, alice.c_str(), sender.c_str(), "pong");
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The child's shutdown sends its farewell; polling lets the host's list fall back to alice
  // alone.
  for (int round = 0; round < 100 && playerCount(host) != 1.0; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(playerCount(host), 1.0);
}

}  // namespace
}  // namespace kestrum

namespace kestrum {
namespace {

// A server that gives ids and answers pings but nothing else.
class MuteServer {
 public:
  // Port 0 lets the system choose a free port, which is read back before the serving thread
  // starts.
  MuteServer() {
    listener = platform::openListener(0);
    port = platform::localPort(listener);
    thread = std::thread([this] { serve(); });
  }
  // stop is set before the join so serve() sees it within one 20 ms wait. The listener is closed
  // only after the thread has ended.
  ~MuteServer() {
    stop = true;
    thread.join();
    platform::closeSocket(listener);
  }
  uint16_t port = 0;

 private:
  void serve() {
    platform::SocketWait wait{listener};
    // The loop keeps waiting in 20 ms slices while no connection is ready, so stop is checked
    // between waits.
    while (!stop && platform::waitForSockets(&wait, 1, 20) == 0) {
    }
    if (stop) return;
    // Only one connection is ever accepted, the one the test's join makes.
    platform::PacketSocket socket(platform::acceptConnection(listener));
    std::vector<uint8_t> buffer(platform::PacketSocket::kMaxPacket);
    // Ids start at 101, so the join's probe takes 101 and the test's addPlayer gets 102.
    int32_t nextId = 101;
    while (!stop) {
      int size = socket.receivePacket(buffer.data(), buffer.size());
      // When no packet is waiting, the loop waits up to 20 ms for the socket and tries again,
      // checking stop each time.
      if (size == platform::kSocketWouldBlock) {
        platform::SocketWait readable{socket.socket()};
        platform::waitForSockets(&readable, 1, 20);
        continue;
      }
      // Any other negative size ends serving; packets that do not decode are skipped.
      if (size < 0) return;
      NetworkMessage message;
      if (!decodeMessage(buffer.data(), static_cast<size_t>(size), message)) continue;
      NetworkMessage answer;
      if (message.kind == kKindJoinRequest) {
        answer = makeMessage(kKindJoinAccepted, nextId++, 0);
      } else if (message.kind == kKindPing) {
        answer = makeNumberMessage(kKindPing, message.from, 0, 1);
      } else {
        // Every other kind, including the name query the test sends, gets no answer at all.
        continue;
      }
      std::vector<uint8_t> packet = testing::encoded(answer);
      socket.sendPacket(packet.data(), packet.size());
    }
  }

  int listener = -1;
  std::thread thread;
  std::atomic<bool> stop{false};
};

TEST(LobbyJoinTest, AQueryTheServerDoesNotAnswerGivesItsTimeOutResult) {
  MuteServer server;
  NetworkRecord net;
  ASSERT_EQ(joinSession(net, BasicString("127.0.0.1"), testing::portText(server.port).c_str()),
            1.0);
  ASSERT_EQ(text(addPlayer(net, "alone")), "102");
  auto start = std::chrono::steady_clock::now();
  // The query goes unanswered, so after waiting at least 4.9 s the name comes back as "NO_DATA".
  EXPECT_EQ(text(playerName(net, "102")), "NO_DATA");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4900));
}

}  // namespace
}  // namespace kestrum

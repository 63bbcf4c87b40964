// The socket layer: packet framing over a stream, the distinct read results, waits, names.
#include "platform/sockets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "net/net_test_support.h"

namespace kestrum::platform {
namespace {

using kestrum::testing::connectedPair;
using kestrum::testing::frame;
using kestrum::testing::SocketPair;

std::vector<uint8_t> bytesOf(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Reads one packet, waiting up to a second for it to arrive whole.
int receiveWithin(PacketSocket& socket, std::vector<uint8_t>& buffer) {
  // 100 rounds, each waiting up to 10 ms for data, give about one second.
  for (int round = 0; round < 100; ++round) {
    int size = socket.receivePacket(buffer.data(), buffer.size());
    if (size != kSocketWouldBlock) return size;
    SocketWait wait{socket.socket()};
    waitForSockets(&wait, 1, 10);
  }
  return kSocketWouldBlock;
}

TEST(PacketSocketTest, PacketBoundariesSurviveAnySegmentation) {
  // The list holds an empty packet and a 3000-byte one, so zero sizes and two-byte sizes are both
  // framed.
  const std::vector<std::string> packets = {"first", "", std::string(3000, 'x'), "last"};
  std::vector<uint8_t> stream;
  for (const std::string& packet : packets) {
    std::vector<uint8_t> framed = frame(bytesOf(packet));
    stream.insert(stream.end(), framed.begin(), framed.end());
  }
  // The stream is sent one byte at a time, in pieces of 3, 7 and 1000 bytes, and in one write, so
  // the size bytes and the packets are split at every kind of place.
  for (size_t piece : {size_t{1}, size_t{3}, size_t{7}, size_t{1000}, stream.size()}) {
    SCOPED_TRACE(piece);
    SocketPair pair = connectedPair();
    ASSERT_GE(pair.server, 0);
    PacketSocket reader(pair.server);
    // The reader now uses this end, so the field is cleared.
    pair.server = -1;
    std::vector<uint8_t> buffer(PacketSocket::kMaxPacket);
    std::vector<std::string> got;
    for (size_t sent = 0; sent < stream.size(); sent += piece) {
      size_t size = std::min(piece, stream.size() - sent);
      ASSERT_EQ(writeStream(pair.client, stream.data() + sent, size, 1000), kSocketOk);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      // After each piece, every packet that is complete is read. A frame that has only partly
      // arrived must give would-block, not an error.
      for (;;) {
        int result = reader.receivePacket(buffer.data(), buffer.size());
        if (result == kSocketWouldBlock) break;
        ASSERT_GE(result, 0);
        got.emplace_back(buffer.begin(), buffer.begin() + result);
      }
    }
    // Packets still in flight after the last piece are collected here with the longer wait.
    while (got.size() < packets.size()) {
      int result = receiveWithin(reader, buffer);
      ASSERT_GE(result, 0);
      got.emplace_back(buffer.begin(), buffer.begin() + result);
    }
    EXPECT_EQ(got, packets);
  }
}

// Raw bytes, written and read here without the packet layer, as a peer built on the
// networking library sends and expects them.
TEST(PacketSocketTest, FramesPacketsAsTheNetworkLibraryDoes) {
  SocketPair pair = connectedPair();
  PacketSocket ours(pair.server);
  pair.server = -1;
  std::vector<uint8_t> longer(300, 'p');
  ASSERT_EQ(ours.sendPacket("abc", 3), kSocketOk);
  ASSERT_EQ(ours.sendPacket(longer.data(), longer.size()), kSocketOk);
  // 3 becomes the size bytes 0, 3, and 300 = 0x012C becomes 0x01, 0x2C, each after the 'N' 'L'
  // mark.
  std::vector<uint8_t> expected = {'N', 'L', 0, 3, 'a', 'b', 'c', 'N', 'L', 0x01, 0x2C};
  expected.insert(expected.end(), longer.begin(), longer.end());
  std::vector<uint8_t> wire(expected.size());
  size_t got = 0;
  // A single readStream may return only part of the bytes, so reads are added up until the whole
  // frame is in.
  while (got < wire.size()) {
    int n = readStream(pair.client, wire.data() + got, wire.size() - got, 1000);
    ASSERT_GT(n, 0);
    got += static_cast<size_t>(n);
  }
  EXPECT_EQ(wire, expected);

  const std::vector<uint8_t> theirs = {'N', 'L', 0x00, 0x02, 'h', 'i'};
  ASSERT_EQ(writeStream(pair.client, theirs.data(), theirs.size(), 1000), kSocketOk);
  std::vector<uint8_t> buffer(64);
  ASSERT_EQ(receiveWithin(ours, buffer), 2);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 2), "hi");
}

TEST(PacketSocketTest, AStreamThatIsNotFramedCannotBeRead) {
  // Three byte strings that are not frames: an HTTP request, a size prefix with no mark, and a
  // mark whose second byte is 'X'. Each must be refused as failed, not left waiting.
  for (const std::string& bytes : {std::string("GET / HTTP/1.0\r\n\r\n"),
                                   std::string("\x03\0abc", 5), std::string("NX\0\1z", 5)}) {
    SCOPED_TRACE(bytes);
    SocketPair pair = connectedPair();
    PacketSocket reader(pair.server);
    pair.server = -1;
    ASSERT_EQ(writeStream(pair.client, bytes.data(), bytes.size(), 1000), kSocketOk);
    std::vector<uint8_t> buffer(PacketSocket::kMaxPacket);
    EXPECT_EQ(receiveWithin(reader, buffer), kSocketFailed);
  }
}

TEST(PacketSocketTest, SendsTheLongestAndTheEmptyPacketWhole) {
  SocketPair pair = connectedPair();
  PacketSocket sender(pair.client);
  PacketSocket reader(pair.server);
  pair.client = pair.server = -1;
  std::vector<uint8_t> longest(PacketSocket::kMaxPacket);
  // The i * 7 pattern wraps at 256, so a byte that lands in the wrong place changes the compared
  // bytes.
  for (size_t i = 0; i < longest.size(); ++i) longest[i] = static_cast<uint8_t>(i * 7);
  ASSERT_EQ(sender.sendPacket(longest.data(), longest.size()), kSocketOk);
  ASSERT_EQ(sender.sendPacket(nullptr, 0), kSocketOk);
  // One byte over kMaxPacket is refused at send time.
  EXPECT_EQ(sender.sendPacket(longest.data(), longest.size() + 1), kSocketFailed);
  // flush writes out anything still held back before the reader looks.
  ASSERT_EQ(sender.flush(1000), kSocketOk);
  std::vector<uint8_t> buffer(PacketSocket::kMaxPacket);
  ASSERT_EQ(receiveWithin(reader, buffer), static_cast<int>(longest.size()));
  EXPECT_EQ(buffer, longest);
  // The empty packet reads as size 0, which is different from would-block.
  EXPECT_EQ(receiveWithin(reader, buffer), 0);
}

TEST(PacketSocketTest, TellsWouldBlockFromClosedAndKeepsPacketsSentBeforeTheClose) {
  SocketPair pair = connectedPair();
  PacketSocket reader(pair.server);
  pair.server = -1;
  std::vector<uint8_t> buffer(64);
  // With nothing sent yet the reader reports would-block, not closed.
  EXPECT_EQ(reader.receivePacket(buffer.data(), buffer.size()), kSocketWouldBlock);
  std::vector<uint8_t> bytes = frame(bytesOf("bye"));
  std::vector<uint8_t> half = frame(bytesOf("never finished"));
  // After it come the first 5 bytes of another frame: the mark, the size and one byte of data.
  bytes.insert(bytes.end(), half.begin(), half.begin() + 5);
  ASSERT_EQ(writeStream(pair.client, bytes.data(), bytes.size(), 1000), kSocketOk);
  closeSocket(pair.client);
  pair.client = -1;
  // The complete packet is delivered before the close is reported. The partial frame after it then
  // reads as closed, and it stays closed on the next direct read.
  ASSERT_EQ(receiveWithin(reader, buffer), 3);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 3), "bye");
  EXPECT_EQ(receiveWithin(reader, buffer), kSocketClosed);
  EXPECT_EQ(reader.receivePacket(buffer.data(), buffer.size()), kSocketClosed);
}

TEST(PacketSocketTest, SkipsAPacketLongerThanTheReaderAllows) {
  SocketPair pair = connectedPair();
  PacketSocket reader(pair.server);
  pair.server = -1;
  std::vector<uint8_t> bytes = frame(std::vector<uint8_t>(100, 'a'));
  std::vector<uint8_t> next = frame(bytesOf("ok"));
  bytes.insert(bytes.end(), next.begin(), next.end());
  ASSERT_EQ(writeStream(pair.client, bytes.data(), bytes.size(), 1000), kSocketOk);
  std::vector<uint8_t> buffer(10);
  // A 10-byte buffer cannot hold the 100-byte packet, so it is reported as a bad frame. The stream
  // stays in step, so the next packet, "ok", still reads whole.
  EXPECT_EQ(receiveWithin(reader, buffer), kSocketBadFrame);
  EXPECT_EQ(receiveWithin(reader, buffer), 2);
}

TEST(PacketSocketTest, ABacklogThatNobodyReadsIsBoundedAndRefused) {
  SocketPair pair = connectedPair();
  PacketSocket sender(pair.client);
  pair.client = -1;
  std::vector<uint8_t> packet(60000, 'z');
  int result = kSocketOk;
  size_t sent = 0;
  // With nobody reading, the held-back bytes grow until sendPacket refuses. The 64 * kMaxBacklog
  // cap stops the loop even if no refusal ever comes.
  while (result == kSocketOk && sent < 64 * PacketSocket::kMaxBacklog) {
    result = sender.sendPacket(packet.data(), packet.size());
    sent += packet.size();
  }
  EXPECT_EQ(result, kSocketFailed);
  EXPECT_TRUE(sender.hasBacklog());
  // With a zero wait, flush cannot empty the backlog and reports a timeout.
  EXPECT_EQ(sender.flush(0), kSocketTimedOut);
}

TEST(SocketStreamTest, ReadsWaitAtMostTheirTimeOutAndSeeTheClose) {
  SocketPair pair = connectedPair();
  char buffer[16];
  // A zero wait gives would-block, while a 50 ms wait gives timed out after at least 45 ms. The 5
  // ms margin allows for timer grain.
  EXPECT_EQ(readStream(pair.server, buffer, sizeof buffer, 0), kSocketWouldBlock);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(readStream(pair.server, buffer, sizeof buffer, 50), kSocketTimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
  ASSERT_EQ(writeStream(pair.client, "abc", 3, 1000), kSocketOk);
  EXPECT_EQ(readStream(pair.server, buffer, sizeof buffer, 1000), 3);
  closeSocket(pair.client);
  pair.client = -1;
  EXPECT_EQ(readStream(pair.server, buffer, sizeof buffer, 1000), kSocketClosed);
  // A reset is not an orderly end: a reader of a stream must not take what it got for whole.
  SocketPair reset = connectedPair();
  ASSERT_EQ(writeStream(reset.client, "abc", 3, 1000), kSocketOk);
  kestrum::testing::resetConnection(reset.client);
  int result = readStream(reset.server, buffer, sizeof buffer, 1000);
  // A read may first return the three bytes that came before the reset; the read after that must
  // then report the reset.
  if (result == 3) result = readStream(reset.server, buffer, sizeof buffer, 1000);
  EXPECT_EQ(result, kSocketReset);
}

TEST(SocketWaitTest, AGroupWaitEndsOnDataOnAWakeSignalOrAfterItsTimeOut) {
  SocketPair pair = connectedPair();
  WakeSignal wake;
  SocketWait group[2] = {{wake.socket()}, {pair.server}};
  // A return of 0 means the wait ran out with no socket readable.
  EXPECT_EQ(waitForSockets(group, 2, 20), 0);
  EXPECT_FALSE(group[1].readable);

  wake.raise();
  // The count of readable sockets is 1: only the raised wake signal.
  EXPECT_EQ(waitForSockets(group, 2, 1000), 1);
  EXPECT_TRUE(group[0].readable);
  wake.clear();
  // After clear the wake socket no longer reads as ready, so a zero wait finds nothing.
  EXPECT_EQ(waitForSockets(group, 2, 0), 0);

  ASSERT_EQ(writeStream(pair.client, "x", 1, 1000), kSocketOk);
  EXPECT_EQ(waitForSockets(group, 2, 1000), 1);
  EXPECT_TRUE(group[1].readable);
}

TEST(SocketAddressTest, LooksUpNamesAndListsThisMachine) {
  SocketAddress address;
  ASSERT_TRUE(lookupAddress("127.0.0.1", address));
  EXPECT_EQ(address.host, kLoopbackHost);
  ASSERT_TRUE(lookupAddress("localhost", address));
  EXPECT_EQ(hostToText(address.host), "127.0.0.1");
  // Names under .invalid are reserved so they never resolve, and the empty name is refused as
  // well.
  EXPECT_FALSE(lookupAddress("no-such-host.invalid", address));
  EXPECT_FALSE(lookupAddress("", address));
  std::vector<uint32_t> hosts = localHosts();
  EXPECT_NE(std::find(hosts.begin(), hosts.end(), kLoopbackHost), hosts.end());
}

TEST(SocketConnectTest, AConnectionToAPortWithoutListenerFailsAtOnce) {
  uint16_t port = kestrum::testing::freePort();
  auto start = std::chrono::steady_clock::now();
  // A connection that is refused must fail long before its 5000 ms timeout.
  EXPECT_EQ(connectTo({kLoopbackHost, port}, 5000), kSocketFailed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(SocketConnectTest, APortInUseCannotBeListenedOnTwice) {
  int first = openListener(0);
  ASSERT_GE(first, 0);
  // The port that the first listener got from port 0 cannot be opened again while that listener is
  // open.
  EXPECT_EQ(openListener(localPort(first)), kSocketFailed);
  closeSocket(first);
}

}  // namespace
}  // namespace kestrum::platform

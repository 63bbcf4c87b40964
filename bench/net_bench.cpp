// Network speed over loopback: the round trip of a message between two players through the
// host (median and p99 of 1000 exchanges), messages per second through the host with ten
// clients, and an HTTP download of 50 MB against the rate the server can send at all.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/http_fetch.h"
#include "net/network.h"
#include "platform/sockets.h"

namespace kestrum {
namespace {

using Clock = std::chrono::steady_clock;

// Opens a listener on port 0, reads back the port it was given, and closes it, so the port can be
// handed to hostSession as text.
std::string freePortText() {
  int listener = platform::openListener(0);
  uint16_t port = platform::localPort(listener);
  platform::closeSocket(listener);
  return std::to_string(port);
}

// Polls until receiveMessage returns a non-empty string for this player id, yielding the thread
// between polls. An empty result means nothing has arrived yet.
std::string awaitMessage(NetworkRecord& net, const BasicString& id) {
  for (;;) {
    BasicString got = receiveMessage(net, id);
    if (got.length > 0) return got.cString();
    std::this_thread::yield();
  }
}

void BM_RoundTripThroughTheHost(benchmark::State& state) {
  std::string port = freePortText();
  NetworkRecord host, first, second;
  hostSession(host, port.c_str());
  joinSession(first, BasicString(""), port.c_str());
  joinSession(second, BasicString(""), port.c_str());
  // The two players sit on different clients, so every message passes through the host.
  BasicString a = addPlayer(first, "a");
  BasicString b = addPlayer(second, "b");
  std::vector<double> micros;
  for (auto _ : state) {
    // Cleared each iteration, so only the final iteration's 1000 samples are reported. With
    // Iterations(1) there is just one.
    micros.clear();
    for (int i = 0; i < 1000; ++i) {
      // Each sample covers a full exchange: the ping out and the pong back.
      Clock::time_point start = Clock::now();
      sendMessage(first, a, b, "ping");
      awaitMessage(second, b);
      sendMessage(second, b, a, "pong");
      awaitMessage(first, a);
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
  }
  std::sort(micros.begin(), micros.end());
  // With 1000 sorted samples, the median is index 500 and the p99 is index 990.
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}
BENCHMARK(BM_RoundTripThroughTheHost)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MessagesThroughTheHostWithTenClients(benchmark::State& state) {
  constexpr int kClients = 10;
  constexpr int kPerClient = 200;
  std::string port = freePortText();
  NetworkRecord host;
  hostSession(host, port.c_str());
  std::vector<std::unique_ptr<NetworkRecord>> clients;
  std::vector<BasicString> ids;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<NetworkRecord>());
    joinSession(*clients.back(), BasicString(""), port.c_str());
    ids.push_back(addPlayer(*clients.back(), "p"));
  }
  const BasicString line("a chat line of ordinary length, some forty bytes");
  int64_t delivered = 0;
  for (auto _ : state) {
    for (int round = 0; round < kPerClient; ++round) {
      for (int i = 0; i < kClients; ++i) {
        // Sends go around a ring, with client 9 sending to client 0, so each client receives 200
        // messages.
        sendMessage(*clients[i], ids[i], ids[(i + 1) % kClients], line);
      }
    }
    int got = 0;
    // Drains every client until all 10 * 200 = 2000 messages have been counted.
    while (got < kClients * kPerClient) {
      for (int i = 0; i < kClients; ++i) {
        while (receiveMessage(*clients[i], ids[i]).length > 0) ++got;
      }
      std::this_thread::yield();
    }
    delivered += got;
  }
  // Gives messages per second over all iterations.
  state.SetItemsProcessed(delivered);
}
BENCHMARK(BM_MessagesThroughTheHostWithTenClients)->Unit(benchmark::kMillisecond)->UseRealTime();

// 50 << 20 = 52,428,800 bytes.
constexpr size_t kBodySize = 50u << 20;

// Serves one request with a 50 MB body, sending as fast as the reader takes it.
std::thread serveBody(int listener) {
  return std::thread([listener] {
    platform::SocketWait wait{listener};
    // Waits up to 10 s for the connection before accepting it. The request is then read once and
    // never parsed.
    platform::waitForSockets(&wait, 1, 10000);
    int socket = platform::acceptConnection(listener);
    char request[4096];
    platform::readStream(socket, request, sizeof request, 5000);
    std::string header = "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n";
    platform::writeStream(socket, header.data(), header.size(), 5000);
    std::vector<char> block(1 << 16, 'x');
    // 52,428,800 / 65,536 = 800 full blocks, with no partial block at the end.
    for (size_t sent = 0; sent < kBodySize; sent += block.size()) {
      platform::writeStream(socket, block.data(), block.size(), 5000);
    }
    platform::closeSocket(socket);
  });
}

void BM_HttpDownloadOf50MB(benchmark::State& state) {
  // NET_BENCH_OUTPUT=/dev/null leaves the file system out of the figure.
  const char* chosen = std::getenv("NET_BENCH_OUTPUT");
  // An explicit NET_BENCH_OUTPUT wins. Otherwise the file goes to TMPDIR, or /tmp when TMPDIR is
  // unset.
  std::string output = chosen != nullptr
                           ? chosen
                           : std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                                 "/kestrum-bench-download.bin";
  for (auto _ : state) {
    int listener = platform::openListener(0);
    std::thread server = serveBody(listener);
    // Only a result of exactly 1.0 counts as success.
    double ok = fetchHttpToFile(BasicString("127.0.0.1"), BasicString("/big"),
                                platform::localPort(listener), BasicString(output.c_str()));
    // Joined before the listener is closed, because the server thread still uses it.
    server.join();
    platform::closeSocket(listener);
    if (ok != 1.0) state.SkipWithError("download failed");
  }
  // Only the default file is removed. A path chosen through the environment is left alone.
  if (chosen == nullptr) std::remove(output.c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
}
BENCHMARK(BM_HttpDownloadOf50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same server with a reader that only discards: the rate the server can send at all.
void BM_ServerSendRateOf50MB(benchmark::State& state) {
  for (auto _ : state) {
    int listener = platform::openListener(0);
    std::thread server = serveBody(listener);
    int socket =
        platform::connectTo({platform::kLoopbackHost, platform::localPort(listener)}, 5000);
    // 18 is the byte length of the request line plus the blank line.
    platform::writeStream(socket, "GET / HTTP/1.0\r\n\r\n", 18, 5000);
    std::vector<char> buffer(4095);
    // Reads until readStream returns zero or less, which ends once the server closes its end after
    // the last block.
    while (platform::readStream(socket, buffer.data(), buffer.size(), 5000) > 0) {
    }
    platform::closeSocket(socket);
    server.join();
    platform::closeSocket(listener);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
}
BENCHMARK(BM_ServerSendRateOf50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kestrum

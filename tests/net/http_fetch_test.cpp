// HTTP fetch against a small local server that answers one request as each test scripts it.
#include "net/http_fetch.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/net_test_support.h"
#include "support/whole_files.h"

namespace kestrum {
namespace {

using testing::OneShotServer;

namespace fs = std::filesystem;

// Each test gets a folder of its own under the temp directory, named by process id and test name,
// so concurrent runs and separate tests never share an output file.
class HttpFetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("kestrum-http-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clearing the folder first removes whatever a run killed before TearDown left behind, so
    // checks for file existence and file counts start from an empty folder.
    fs::remove_all(folder);
    fs::create_directories(folder);
    output = (folder / "body.out").string();
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string readOutput() { return testing::readBytes(output); }

  // Every fetch goes to loopback and writes to the fixture's output path; the 30000 ms default is
  // the silence allowed before giving up, which only the silent-server test shortens.
  double fetch(uint16_t port, const char* path = "/file.txt", int silenceMs = 30000) {
    return fetchHttpToFile(BasicString("127.0.0.1"), BasicString(path), port,
                           BasicString(output.c_str()), silenceMs);
  }

  fs::path folder;
  std::string output;
};

// A response written piece by piece, with a pause between pieces so each arrives alone.
std::function<bool(int&)> answerInPieces(std::vector<std::string> pieces) {
  // The pieces are copied into the lambda, so it stays valid after this call returns. The 30 ms
  // pause lets each piece arrive in its own read, which is what puts the header end at a read
  // boundary.
  return [pieces](int& socket) {
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
      platform::writeStream(socket, pieces[i].data(), pieces[i].size(), 1000);
    }
    return true;
  };
}

TEST_F(HttpFetchTest, SendsTheRequestAndStoresOnlyTheBody) {
  OneShotServer server(
      answerInPieces({"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nHello\r\n\r\nworld\n"}));
  EXPECT_EQ(fetch(server.port()), 1.0);
  // The whole request is compared byte for byte: HTTP/1.0, no space after "Host:", then Accept and
  // User-Agent, then a blank line.
  EXPECT_EQ(server.request(),
            "GET /file.txt HTTP/1.0\r\nHost:127.0.0.1\r\nAccept: */*\r\n"
            "User-Agent: Kestrum game\r\n\r\n");
  // Only the first blank line ends the header; the CRLF CRLF inside the body is kept as body
  // bytes.
  EXPECT_EQ(readOutput(), "Hello\r\n\r\nworld\n");
}

TEST_F(HttpFetchTest, FindsTheHeaderEndWhereverTheReadsSplitIt) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
  };
  // Each case splits the header's closing blank line at a different place across reads. The last
  // case has a line break at the end of one read, and the next read starts a header line, so the
  // break alone must not end the header.
  const std::vector<Case> cases = {
      {"between the two line feeds", {"HTTP/1.0 200 OK\r\nA: b\r\n", "\r\nbody"}},
      {"between CR and LF", {"HTTP/1.0 200 OK\r\nA: b\r\n\r", "\nbody"}},
      {"header end last in its read", {"HTTP/1.0 200 OK\r\nA: b\r\n\r\n", "body"}},
      {"bare LF LF", {"HTTP/1.0 404 Not Found\nA: b\n\nbody"}},
      {"bare LF LF split", {"HTTP/1.0 200 OK\n", "\nbody"}},
      {"a line break is not a header end", {"HTTP/1.0 200 OK\r\nA: b\r\n", "C: d\r\n\r\nbody"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneShotServer server(answerInPieces(c.pieces));
    EXPECT_EQ(fetch(server.port()), 1.0);
    EXPECT_EQ(readOutput(), "body");
  }
}

TEST_F(HttpFetchTest, WritesALongBodyReadByRead) {
  std::string body(200000, ' ');
  // The digits cycle 0 to 9, so a dropped, repeated or reordered chunk changes the comparison.
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('0' + i % 10);
  OneShotServer server(
      answerInPieces({"HTTP/1.0 200 OK\r\n\r\n" + body.substr(0, 5000), body.substr(5000)}));
  EXPECT_EQ(fetch(server.port()), 1.0);
  EXPECT_EQ(readOutput(), body);
}

TEST_F(HttpFetchTest, ACutOffDownloadGivesZeroAndLeavesNoPartialFile) {
  const std::string header = "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n";
  struct Case {
    const char* name;
    std::function<bool(int&)> respond;
  };
  // 40 of 100 bytes fails. 99 of 100 fails even when the header name has mixed case and its value
  // has a tab and spaces around it, so the length is still recognised. A reset fails both with a
  // length and without one.
  const Case cases[] = {
      {"shorter than its Content-Length", answerInPieces({header + std::string(40, 'b')})},
      {"a length in another case and spacing",
       answerInPieces(
           {"HTTP/1.0 200 OK\r\ncontent-LENGTH:\t 100 \r\n\r\n" + std::string(99, 'b')})},
      {"a reset during the body",
       [&](int& socket) {
         std::string start = header + std::string(40, 'b');
         platform::writeStream(socket, start.data(), start.size(), 1000);
         std::this_thread::sleep_for(std::chrono::milliseconds(30));
         testing::resetConnection(socket);
         return true;
       }},
      {"a reset without any length",
       [](int& socket) {
         std::string start = "HTTP/1.0 200 OK\r\n\r\npartial";
         platform::writeStream(socket, start.data(), start.size(), 1000);
         std::this_thread::sleep_for(std::chrono::milliseconds(30));
         testing::resetConnection(socket);
         return true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing any earlier output first means the exists check afterwards reflects only this case.
    fs::remove(output);
    OneShotServer server(c.respond);
    EXPECT_EQ(fetch(server.port()), 0.0);
    EXPECT_FALSE(fs::exists(output));
  }
  // A file that was there before a failed download is kept as it was.
  testing::writeBytes(output, "the previous download");
  OneShotServer cut(answerInPieces({header + "short"}));
  EXPECT_EQ(fetch(cut.port()), 0.0);
  EXPECT_EQ(readOutput(), "the previous download");
  // Exactly one entry in the folder shows no temporary or partial file was left next to the kept
  // output.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(HttpFetchTest, ABodyOfItsContentLengthOrLongerIsWhole) {
  // Exactly 100 bytes and 101 bytes both succeed, and all 101 are stored: the length is a minimum,
  // and extra bytes are kept.
  for (const std::string& body : {std::string(100, 'b'), std::string(101, 'b')}) {
    OneShotServer server(answerInPieces({"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n", body}));
    EXPECT_EQ(fetch(server.port()), 1.0);
    EXPECT_EQ(readOutput(), body);
  }
  // A length that is not a number says nothing.
  OneShotServer server(answerInPieces({"HTTP/1.0 200 OK\r\nContent-Length: many\r\n\r\nbody"}));
  EXPECT_EQ(fetch(server.port()), 1.0);
  EXPECT_EQ(readOutput(), "body");
}

TEST_F(HttpFetchTest, TheOutputIsAGameFileName) {
  fs::create_directory(folder / "dl");
  // The name uses "DL" and a backslash, but the file lands in the existing lowercase "dl" folder
  // as out.txt. The count of one entry shows no "DL" folder or backslash-named file was created.
  output = (folder / "DL").string() + "\\out.txt";
  OneShotServer server(answerInPieces({"HTTP/1.0 200 OK\r\n\r\nsaved"}));
  EXPECT_EQ(fetch(server.port()), 1.0);
  EXPECT_EQ(readOutput(), "");  // nothing under the name as written
  EXPECT_EQ(testing::readBytes(folder / "dl" / "out.txt"), "saved");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(HttpFetchTest, AHostThatCannotBeFoundOrReachedCreatesNoFile) {
  EXPECT_EQ(fetchHttpToFile(BasicString("no-such-host.invalid"), BasicString("/"), 80,
                            BasicString(output.c_str())),
            0.0);
  // A fresh free port has no listener, so the connection is refused rather than left waiting.
  EXPECT_EQ(fetch(testing::freePort()), 0.0);
  EXPECT_FALSE(fs::exists(output));
}

TEST_F(HttpFetchTest, AnOutputThatCannotBeCreatedStillCompletesTheFetch) {
  OneShotServer server(answerInPieces({"HTTP/1.0 200 OK\r\n\r\nbody"}));
  output = (folder / "missing-folder" / "body.out").string();
  // The request is still sent and the answer still read even though the output folder does not
  // exist, and the result is 1.0.
  EXPECT_EQ(fetch(server.port()), 1.0);
  EXPECT_EQ(server.request().substr(0, 14), "GET /file.txt ");
  EXPECT_FALSE(fs::exists(output));
}

TEST_F(HttpFetchTest, ASilentServerEndsTheFetchWithZero) {
  OneShotServer server([](int socket) {
    const std::string start = "HTTP/1.0 200 OK\r\n\r\npartial";
    platform::writeStream(socket, start.data(), start.size(), 1000);
    return false;  // keep the connection open and say nothing more
  });
  auto begin = std::chrono::steady_clock::now();
  // The silence limit is 300 ms here. The lower bound of 290 ms leaves slack for the clock, and
  // the upper bound of 3 s shows the 30000 ms default was not used.
  EXPECT_EQ(fetch(server.port(), "/", 300), 0.0);
  auto waited = std::chrono::steady_clock::now() - begin;
  EXPECT_GE(waited, std::chrono::milliseconds(290));
  EXPECT_LT(waited, std::chrono::seconds(3));
  EXPECT_FALSE(fs::exists(output));  // a download that did not end is not kept in part
}

}  // namespace
}  // namespace kestrum

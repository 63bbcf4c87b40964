// File channels: the byte formats, text and line reading, and the stops for a bad channel or a
// short transfer.
#include "files/file_channels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "files/files_commands.h"
#include "support/scratch_folder.h"

namespace kestrum {
namespace {

using testing::readBytes;
using testing::writeBytes;

class FileChannelsTest : public testing::ScratchFolderTest {};

// The helper copies exactly length bytes, so embedded zeros are kept.
std::string text(const BasicString& value) { return std::string(value.cString(), value.length); }

TEST_F(FileChannelsTest, NumbersAreStoredLittleEndianAndReadBackUnsigned) {
  struct Case {
    const char* name;
    void (*write)(double, double);
    void (*read)(double, double&);
    double written;
    std::string bytes;
    double readBack;
  };
  // Values truncate toward zero, wrap to the field width and read back unsigned. For example,
  // 70000 is 0x11170, whose low 16 bits 0x1170 read as 4464. -2.7 becomes -2, stored as
  // 4294967294.
  const Case cases[] = {
      {"byte 300 keeps the low 8 bits", writeByte, readByte, 300, "\x2c", 44},
      {"byte -1 reads back unsigned", writeByte, readByte, -1, "\xff", 255},
      {"byte 7.9 truncates", writeByte, readByte, 7.9, "\x07", 7},
      {"word 70000 keeps the low 16 bits", writeWord, readWord, 70000, std::string("\x70\x11"),
       4464},
      {"long 70000", writeLong, readLong, 70000, std::string("\x70\x11\x01\x00", 4), 70000},
      {"long -1", writeLong, readLong, -1, "\xff\xff\xff\xff", 4294967295.0},
      {"long -2.7 truncates toward zero", writeLong, readLong, -2.7, "\xfe\xff\xff\xff",
       4294967294.0},
      {"real", writeReal, readReal, 1.5, std::string("\0\0\0\0\0\0\xf8\x3f", 8), 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(openChannel(3, "numbers.bin", 0), 1.0);
    c.write(3, c.written);
    closeChannel(3);
    EXPECT_EQ(readBytes(folder / "numbers.bin"), c.bytes);
    ASSERT_EQ(openChannel(3, "numbers.bin", 1), 1.0);
    // The value is preset to -99 so that a read which leaves it untouched fails.
    double value = -99;
    c.read(3, value);
    EXPECT_EQ(value, c.readBack);
    // After reading exactly the bytes written, the channel must report its end.
    EXPECT_EQ(channelAtEnd(3), 1.0);
    closeChannel(3);
  }
}

TEST_F(FileChannelsTest, TextAndLinesAreWrittenAsTheirBytes) {
  ASSERT_EQ(openChannel(0, "out.txt", 0), 1.0);
  writeText(0, "ab");
  writeLine(0, "cd");
  writeLine(0, "");
  writeText(0, "");
  closeChannel(0);
  // writeText adds no line end and writeLine adds "\r\n". An empty line therefore writes only
  // "\r\n", and empty text writes nothing.
  EXPECT_EQ(readBytes(folder / "out.txt"), "abcd\r\n\r\n");
}

TEST_F(FileChannelsTest, ReadLineSplitsAtLineFeedsAndDropsTheCarriageReturn) {
  writeBytes(folder / "lines.txt", "abc\r\ndef");
  ASSERT_EQ(openChannel(1, "lines.txt", 1), 1.0);
  BasicString line;
  // The first line ends at the line feed, and its carriage return is dropped. A last line without
  // a feed is still returned whole.
  readLine(1, line);
  EXPECT_EQ(text(line), "abc");
  EXPECT_EQ(channelAtEnd(1), 0.0);
  readLine(1, line);
  EXPECT_EQ(text(line), "def");
  EXPECT_EQ(channelAtEnd(1), 1.0);
  // Reading past the end exits the process with code 3 and prints "runtime error 3".
  EXPECT_EXIT(readLine(1, line), ::testing::ExitedWithCode(3), "runtime error 3");
}

TEST_F(FileChannelsTest, ReadLineSteppingBackLeavesTheRestForOtherReaders) {
  writeBytes(folder / "mixed.txt", "a\n\nb\rc\r\nZ");
  ASSERT_EQ(openChannel(2, "mixed.txt", 1), 1.0);
  BasicString line;
  readLine(2, line);
  EXPECT_EQ(text(line), "a");
  readLine(2, line);
  EXPECT_EQ(text(line), "");
  readLine(2, line);
  EXPECT_EQ(text(line), "b\rc");  // a carriage return ends nothing on its own
  double byte = 0;
  // The byte after the line is still there for readByte, so readLine consumed only up to the feed
  // it stopped at.
  readByte(2, byte);
  EXPECT_EQ(byte, 'Z');
}

TEST_F(FileChannelsTest, LongLinesArriveIn1024BytePieces) {
  std::string longLine(2500, 'x');
  writeBytes(folder / "long.txt", longLine + "\nend");
  ASSERT_EQ(openChannel(4, "long.txt", 1), 1.0);
  BasicString line;
  // 2500 = 1024 + 1024 + 452. The feed after the last piece is consumed with it, so "end" comes
  // next.
  readLine(4, line);
  EXPECT_EQ(line.length, 1024u);
  readLine(4, line);
  EXPECT_EQ(line.length, 1024u);
  readLine(4, line);
  EXPECT_EQ(line.length, 452u);
  readLine(4, line);
  EXPECT_EQ(text(line), "end");
}

// The reference reading of one line: up to 1024 bytes, the first line feed ends the line and a
// carriage return before it goes, a zero byte ends the text; returns the bytes consumed.
size_t referenceLine(const std::string& file, size_t at, std::string& line) {
  std::string block = file.substr(at, 1024);
  size_t feed = block.find('\n');
  // The consumed count includes the feed. Without a feed, the whole block of up to 1024 bytes is
  // consumed.
  size_t consumed = feed == std::string::npos ? block.size() : feed + 1;
  line = block.substr(0, feed == std::string::npos ? block.size() : feed);
  if (feed != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
  // A zero byte cuts the text but not the consumed count.
  line = line.substr(0, line.find('\0'));
  return consumed;
}

TEST_F(FileChannelsTest, LinesAndBytesReadAcrossManyBlocksMatchTheReferenceReading) {
  std::string file;
  // Lines of (i * 37) % 2100 bytes include many over 1024. Every fifth line holds a zero byte and
  // every third ends with "\r\n", across about 300000 bytes.
  for (int i = 0; file.size() < 300000; ++i) {
    file += std::string(static_cast<size_t>((i * 37) % 2100), static_cast<char>('a' + i % 26));
    if (i % 5 == 0) file += '\0';
    file += (i % 3 == 0) ? "\r\n" : "\n";
  }
  writeBytes(folder / "big.txt", file);
  ASSERT_EQ(openChannel(1, "big.txt", 1), 1.0);
  size_t at = 0;
  for (int step = 0; at < file.size(); ++step) {
    ASSERT_EQ(channelAtEnd(1), 0.0);
    // Every seventh step reads one byte instead of a line, checking that single-byte reads and
    // line reads share one position.
    if (step % 7 == 3) {
      double byte = 0;
      readByte(1, byte);
      ASSERT_EQ(byte, static_cast<unsigned char>(file[at]));
      ++at;
      continue;
    }
    std::string expected;
    at += referenceLine(file, at, expected);
    BasicString line;
    readLine(1, line);
    ASSERT_EQ(text(line), expected) << "step " << step;
  }
  EXPECT_EQ(channelAtEnd(1), 1.0);
}

TEST_F(FileChannelsTest, ReadTextStopsAtAZeroByteButConsumesTheCount) {
  writeBytes(folder / "zero.bin", std::string("ab\0cdE", 6));
  ASSERT_EQ(openChannel(5, "zero.bin", 1), 1.0);
  BasicString value("unchanged");
  // A count of 0 reads nothing and empties the string.
  readText(5, value, 0);
  EXPECT_EQ(text(value), "");
  // Five bytes "ab\0cd" are consumed but the text stops at the zero. The next read then gets 'E'.
  readText(5, value, 5);
  EXPECT_EQ(text(value), "ab");
  double byte = 0;
  readByte(5, byte);
  EXPECT_EQ(byte, 'E');
  EXPECT_EXIT(readText(5, value, 1e6), ::testing::ExitedWithCode(3), "runtime error 3");
}

TEST_F(FileChannelsTest, ABadChannelNumberStopsWithError7) {
  double number = 0;
  BasicString value;
  struct Case {
    const char* operation;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"openChannel", [] { openChannel(8, "x", 0); }},
      {"closeChannel", [] { closeChannel(NAN); }},
      {"readByte", [&] { readByte(8, number); }},
      {"readWord", [&] { readWord(-1, number); }},
      {"readLong", [&] { readLong(1e10, number); }},
      {"readReal", [&] { readReal(8, number); }},
      {"readText", [&] { readText(8, value, 5); }},
      // The channel is checked before the count, which alone would read nothing.
      {"readText of no bytes", [&] { readText(8, value, 0); }},
      {"readText of a negative count", [&] { readText(-1, value, -3); }},
      {"readLine", [&] { readLine(8, value); }},
      {"writeByte", [] { writeByte(-1, 1); }},
      {"writeWord", [] { writeWord(8, 1); }},
      {"writeLong", [] { writeLong(8, 1); }},
      {"writeReal", [] { writeReal(8, 1); }},
      {"writeText", [] { writeText(8, "x"); }},
      {"writeLine", [] { writeLine(8, "x"); }},
  };
  for (const Case& c : cases) {
    // Each call runs in a child process, so its exit with code 7 does not end the test run.
    // Channels 0 to 7 open elsewhere in these tests, while 8, -1, NaN and 1e10 are rejected by
    // every operation.
    EXPECT_EXIT(c.call(), ::testing::ExitedWithCode(7), "runtime error 7") << c.operation;
  }
  // The end test answers for a channel that cannot exist as for an empty one.
  EXPECT_EQ(channelAtEnd(8), 1.0);
  EXPECT_EQ(channelAtEnd(-5), 1.0);
}

TEST_F(FileChannelsTest, TransfersWithoutAFileOrPastTheEndStopWithError3) {
  double value = 0;
  // Channel 6 has no file yet, so any transfer exits with code 3.
  EXPECT_EXIT(readByte(6, value), ::testing::ExitedWithCode(3), "runtime error 3");
  EXPECT_EXIT(writeLine(6, "x"), ::testing::ExitedWithCode(3), "runtime error 3");
  writeBytes(folder / "three.bin", "abc");
  ASSERT_EQ(openChannel(6, "three.bin", 1), 1.0);
  // Asking four bytes of a three-byte file also exits with code 3.
  EXPECT_EXIT(readLong(6, value), ::testing::ExitedWithCode(3), "runtime error 3");
  // A channel opened for reading cannot be written.
  EXPECT_EXIT(writeByte(6, 1), ::testing::ExitedWithCode(3), "runtime error 3");
}

TEST_F(FileChannelsTest, OpenReportsFailureWithoutStopping) {
  // Failure to open returns 0 without exiting, whether the file is missing, the name is a folder
  // or a parent folder is missing. The channel then reads as at its end.
  EXPECT_EQ(openChannel(7, "missing.txt", 1), 0.0);
  EXPECT_EQ(channelAtEnd(7), 1.0);
  std::filesystem::create_directory(folder / "sub");
  EXPECT_EQ(openChannel(7, "sub", 1), 0.0);
  EXPECT_EQ(openChannel(7, "no/such/folder/x.txt", 0), 0.0);
}

TEST_F(FileChannelsTest, OpeningAgainClosesTheOldFileAndNamesMayUseBackslashesAndAnyCase) {
  std::filesystem::create_directory(folder / "Data");
  writeBytes(folder / "Data" / "Map.TXT", "M");
  writeBytes(folder / "other.txt", "O");
  ASSERT_EQ(openChannel(0, "other.txt", 1), 1.0);
  // The name resolves despite backslashes and different case. Reopening channel 0 replaces the old
  // file, so the byte read is 'M', not 'O'.
  ASSERT_EQ(openChannel(0, "data\\map.txt", 1), 1.0);
  double byte = 0;
  readByte(0, byte);
  EXPECT_EQ(byte, 'M');
  // A failed reopen leaves the channel empty, not on the old file.
  EXPECT_EQ(openChannel(0, "missing", 1), 0.0);
  EXPECT_EQ(channelAtEnd(0), 1.0);
}

}  // namespace
}  // namespace kestrum

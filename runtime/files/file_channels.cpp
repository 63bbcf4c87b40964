// The channel table and every channel operation. Open channels are closed from 7 down to 0 by
// the table's destructor when the process exits (the program stop ends through std::exit).
// A channel opened for reading reads ahead into a buffer of its own. The game has no way to
// ask for or move a channel's position, so the read-ahead is invisible to it, and readLine
// costs no system call per line: it cuts the line from the buffer where it would otherwise read
// 1024 bytes and step back after the line feed. Channels opened for writing write through at
// once, so what the game wrote is in the file even if the process dies.
// Needs: platform file access and folders (game names: backslashes, any case), failWithError.
#include "files/file_channels.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/number_conversion.h"
#include "core/runtime_error.h"
#include "files/files_commands.h"
#include "files/line_cutting.h"
#include "platform/file_access.h"
#include "platform/folders.h"

namespace kestrum {

namespace {

constexpr size_t kReadAhead = 64 * 1024;

struct Channel {
  platform::FileHandle file = platform::kNoFile;
  std::unique_ptr<char[]> buffer;  // read-ahead of a reading channel; null for writing
  size_t begin = 0;                // unread bytes are buffer[begin, end)
  size_t end = 0;

  size_t buffered() const { return end - begin; }

  void close() {
    platform::closeFile(file);
    file = platform::kNoFile;
    buffer.reset();
    begin = end = 0;
  }

  // Tops the buffer up until it holds at least wanted bytes (at most kReadAhead) or the file
  // has no more. Returns the number of bytes buffered.
  size_t fill(size_t wanted) {
    if (buffered() >= wanted || buffer == nullptr) return buffered();
    std::memmove(buffer.get(), buffer.get() + begin, buffered());
    end -= begin;
    begin = 0;
    int64_t got = platform::readFile(file, buffer.get() + end, kReadAhead - end);
    if (got > 0) end += static_cast<size_t>(got);
    return buffered();
  }

  // Moves up to count bytes into bytes; fewer only at the end of the file or on an error.
  size_t read(void* bytes, size_t count) {
    char* out = static_cast<char*>(bytes);
    if (buffer == nullptr) {
      int64_t got = platform::readFile(file, out, count);
      return got > 0 ? static_cast<size_t>(got) : 0;
    }
    size_t done = 0;
    while (done < count) {
      size_t available = fill(count - done < kReadAhead ? count - done : kReadAhead);
      if (available == 0) break;
      size_t piece = available < count - done ? available : count - done;
      std::memcpy(out + done, buffer.get() + begin, piece);
      begin += piece;
      done += piece;
    }
    return done;
  }
};

struct ChannelTable {
  Channel channels[kChannelCount];
  ~ChannelTable() {
    for (int i = kChannelCount - 1; i >= 0; --i) channels[i].close();
  }
};

ChannelTable channelTable;

bool inRange(double channel) { return channel > -1.0 && channel < kChannelCount; }

// The channel of a number truncated toward zero; error 7 when there is no such channel.
Channel& channelOf(double channel) {
  if (!inRange(channel)) failWithError(kErrorInvalidArgument);
  return channelTable.channels[static_cast<int>(channel)];
}

// A channel that a transfer needs; error 3 when it has no file.
Channel& openChannelOf(double channel) {
  Channel& open = channelOf(channel);
  if (open.file == platform::kNoFile) failWithError(kErrorShortTransfer);
  return open;
}

void readExactly(double channel, void* bytes, size_t count) {
  if (openChannelOf(channel).read(bytes, count) != count) failWithError(kErrorShortTransfer);
}

void writeExactly(double channel, const void* bytes, size_t count) {
  Channel& open = openChannelOf(channel);
  // A channel opened for reading cannot be written, as its file was opened read-only.
  if (open.buffer != nullptr || !platform::writeFile(open.file, bytes, count)) {
    failWithError(kErrorShortTransfer);
  }
}

uint32_t readLittleEndian(double channel, int byteCount) {
  unsigned char bytes[4] = {0, 0, 0, 0};
  readExactly(channel, bytes, static_cast<size_t>(byteCount));
  uint32_t value = 0;
  for (int i = byteCount - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

void writeLittleEndian(double channel, double value, int byteCount) {
  uint32_t bits = static_cast<uint32_t>(truncateLikeX86(value));
  unsigned char bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
  writeExactly(channel, bytes, static_cast<size_t>(byteCount));
}

}  // namespace

double openChannel(double channel, const BasicString& path, double mode) {
  Channel& slot = channelOf(channel);
  slot.close();
  std::string name = platform::resolveFileName(path.cString());
  bool reading = mode != 0.0;
  slot.file =
      reading ? platform::openForReading(name.c_str()) : platform::openForWriting(name.c_str());
  if (slot.file == platform::kNoFile) return 0.0;
  if (reading) slot.buffer = std::make_unique<char[]>(kReadAhead);
  return 1.0;
}

void closeChannel(double channel) { channelOf(channel).close(); }

double channelAtEnd(double channel) {
  if (!inRange(channel)) return 1.0;
  Channel& slot = channelTable.channels[static_cast<int>(channel)];
  if (slot.file == platform::kNoFile || slot.buffer == nullptr) return 1.0;
  return slot.fill(1) == 0 ? 1.0 : 0.0;
}

void readByte(double channel, double& value) { value = readLittleEndian(channel, 1); }
void readWord(double channel, double& value) { value = readLittleEndian(channel, 2); }
void readLong(double channel, double& value) { value = readLittleEndian(channel, 4); }

void readReal(double channel, double& value) {
  unsigned char bytes[8];
  readExactly(channel, bytes, sizeof bytes);
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[i];
  std::memcpy(&value, &bits, sizeof value);
}

void readText(double channel, BasicString& text, double count) {
  // The channel number is checked first, as for every other channel operation.
  channelOf(channel);
  int32_t wanted = truncateLikeX86(count);
  if (wanted <= 0) {
    text.assign("");
    return;
  }
  Channel& open = openChannelOf(channel);
  // Read in blocks so that a count far beyond the file fails before it allocates much.
  std::string bytes;
  char block[4096];
  size_t left = static_cast<size_t>(wanted);
  while (left > 0) {
    size_t piece = left < sizeof block ? left : sizeof block;
    if (open.read(block, piece) != piece) failWithError(kErrorShortTransfer);
    bytes.append(block, piece);
    left -= piece;
  }
  text.assign(bytes.c_str());
}

void readLine(double channel, BasicString& text) {
  Channel& open = openChannelOf(channel);
  size_t available = open.fill(kLineBlockSize);
  if (available == 0) failWithError(kErrorShortTransfer);
  uint32_t block = available < kLineBlockSize ? static_cast<uint32_t>(available) : kLineBlockSize;
  const char* bytes = open.buffer.get() + open.begin;
  LineCut cut = cutLine(bytes, block);
  text.reserve(kLineBlockSize);
  text.assign("");
  text.appendBytes(bytes, cut.length);
  open.begin += cut.consumed;
}

void writeByte(double channel, double value) { writeLittleEndian(channel, value, 1); }
void writeWord(double channel, double value) { writeLittleEndian(channel, value, 2); }
void writeLong(double channel, double value) { writeLittleEndian(channel, value, 4); }

void writeReal(double channel, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
  writeExactly(channel, bytes, sizeof bytes);
}

void writeText(double channel, const BasicString& text) {
  writeExactly(channel, text.cString(), text.length);
}

void writeLine(double channel, const BasicString& text) {
  std::string line(text.cString(), text.length);
  line.append("\r\n");
  writeExactly(channel, line.data(), line.size());
}

}  // namespace kestrum

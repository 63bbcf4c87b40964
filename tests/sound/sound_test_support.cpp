// WAV building, the cranked output and the test program's audio driver.
#include "sound_test_support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "core/little_endian.h"

namespace kestrum::testing {

namespace {

// Every test of this program that opens a real device gets SDL's silent driver unless the run
// chose one: without it a machine with no sound card prints audio errors and plays nothing.
[[maybe_unused]] const bool kDriverChosen = [] {
  // Overwrite flag 0 keeps any driver the run already set. The lambda runs during static
  // initialisation, before any test opens a device.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return true;
}();

// The length is given explicitly so that zero bytes are kept in the string.
std::string little16(uint16_t value) {
  uint8_t bytes[2];
  writeLittle16(bytes, value);
  return std::string(reinterpret_cast<char*>(bytes), 2);
}

std::string little32(uint32_t value) {
  uint8_t bytes[4];
  writeLittle32(bytes, value);
  return std::string(reinterpret_cast<char*>(bytes), 4);
}

}  // namespace

// Only the first four characters of id are used. The size field counts the body without the pad
// byte, so body "abc" gives 4 + 4 + 3 + 1 = 12 bytes.
std::string wavChunk(const char* id, const std::string& body) {
  std::string chunk = std::string(id, 4) + little32(static_cast<uint32_t>(body.size())) + body;
  if (body.size() % 2 == 1) chunk += '\0';
  return chunk;
}

std::string formatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                       uint16_t blockAlign, const std::string& extra) {
  // For example, 2 channels at 16 bits give a blockAlign of 4. The byte rate written below is rate
  // * blockAlign.
  if (blockAlign == 0) blockAlign = static_cast<uint16_t>(channels * bits / 8);
  return little16(tag) + little16(channels) + little32(rate) + little32(rate * blockAlign) +
         little16(blockAlign) + little16(bits) + extra;
}

std::string riffWave(const std::string& chunks) {
  // The size counts the chunks plus the 4 bytes of "WAVE".
  return "RIFF" + little32(static_cast<uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}

std::string samples16(const std::vector<int16_t>& samples) {
  std::string bytes;
  // The cast keeps the two's-complement bits, so -1 is written as 0xFFFF.
  for (int16_t sample : samples) bytes += little16(static_cast<uint16_t>(sample));
  return bytes;
}

std::string pcmWav(uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data) {
  return riffWave(wavChunk("fmt ", formatBody(1, channels, rate, bits)) + wavChunk("data", data));
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A refused open stores no callback, so crank then returns only zeros.
bool CrankedOutput::open(platform::AudioFill fill, void* context) {
  if (refuse) return false;
  fill_ = fill;
  context_ = context;
  opened = true;
  return true;
}

void CrankedOutput::close() {
  // Takes the same mutex as crank, so a fill already running on another thread finishes before the
  // callback is cleared.
  std::lock_guard<std::mutex> hold(mutex_);
  fill_ = nullptr;
  opened = false;
  ++closes;
}

std::vector<int16_t> CrankedOutput::crank(int frames) {
  // The buffer starts as frames * 2 zeros, so with no callback the result is silence.
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 0);
  std::lock_guard<std::mutex> hold(mutex_);
  if (fill_ != nullptr) fill_(context_, out.data(), frames);
  return out;
}

// output is declared before system, so it is allocated first and then handed to the system's
// unique_ptr, which owns it from then on.
CrankedSound::CrankedSound()
    : output(new CrankedOutput), system(std::unique_ptr<AudioOutput>(output)) {}

// Left samples sit at even indices and right samples at odd ones.
std::vector<int16_t> leftOf(const std::vector<int16_t>& frames) {
  std::vector<int16_t> side;
  for (size_t i = 0; i < frames.size(); i += 2) side.push_back(frames[i]);
  return side;
}

std::vector<int16_t> rightOf(const std::vector<int16_t>& frames) {
  std::vector<int16_t> side;
  for (size_t i = 1; i < frames.size(); i += 2) side.push_back(frames[i]);
  return side;
}

}  // namespace kestrum::testing

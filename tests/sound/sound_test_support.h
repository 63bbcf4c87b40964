// Helpers shared by the sound tests: WAV files built chunk by chunk, an output device that the
// test cranks by hand, and the audio driver every test of this program runs with.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "sound/sound_system.h"

namespace kestrum::testing {

// One chunk: id, little-endian size, body, and a pad byte after an odd-sized body.
std::string wavChunk(const char* id, const std::string& body);
// The body of a format chunk; blockAlign 0 means channels * bits / 8. extra bytes follow the
// 16 plain ones (an 18-byte chunk has two extra bytes).
std::string formatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                       uint16_t blockAlign = 0, const std::string& extra = "");
// "RIFF", the size of what follows, "WAVE", then the chunks.
std::string riffWave(const std::string& chunks);
// 16-bit little-endian samples as bytes.
std::string samples16(const std::vector<int16_t>& samples);
// A whole plain PCM file.
std::string pcmWav(uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data);

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);

// An output whose callback runs only when the test cranks it. Its lock is a real mutex, so a
// test that cranks from another thread sees the same discipline as the device.
class CrankedOutput final : public AudioOutput {
 public:
  bool refuse = false;  // open fails: no device
  bool opened = false;
  int closes = 0;

  bool open(platform::AudioFill fill, void* context) override;
  void lock() override { mutex_.lock(); }
  void unlock() override { mutex_.unlock(); }
  void close() override;

  // Runs the callback for frames stereo frames and returns them interleaved.
  std::vector<int16_t> crank(int frames);

 private:
  std::mutex mutex_;
  platform::AudioFill fill_ = nullptr;
  void* context_ = nullptr;
};

// A sound system on a cranked output that the test keeps a pointer to.
struct CrankedSound {
  CrankedSound();
  CrankedOutput* output;
  SoundSystem system;
};

// The left (or right) samples of interleaved stereo frames.
std::vector<int16_t> leftOf(const std::vector<int16_t>& frames);
std::vector<int16_t> rightOf(const std::vector<int16_t>& frames);

}  // namespace kestrum::testing

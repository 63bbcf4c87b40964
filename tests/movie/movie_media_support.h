// Media files for the movie tests: the committed fixtures (made by scripts/make-movie-fixtures)
// and the bad media a test writes itself.
#pragma once

#include <string>
#include <vector>

namespace kestrum::testing {

// The committed fixtures, by file name:
// - red_over_blue.mpg: 1.5 s, 640 x 360, top half red, bottom half blue, a quiet tone.
// - tone.mp3: 1 s of sound, no picture.
// - moving_640x480.mp4: 2 s, 640 x 480 at 30 frames a second, no sound.
std::string movieFixture(const char* name);

inline constexpr double kRedOverBlueSeconds = 1.5;

// A file the player must refuse, written into the test's temporary folder.
struct BadMedia {
  const char* what;
  std::string path;
};
// An empty file, text named .avi, an MP4 cut before its index, a MIDI file, and a playlist
// that points at another media file (which a game's player must not follow).
std::vector<BadMedia> writeBadMedia();

}  // namespace kestrum::testing

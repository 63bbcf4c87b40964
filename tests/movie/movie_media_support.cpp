// The movie tests' media files.
#include "movie_media_support.h"

#include <filesystem>

#include "support/game_child.h"
#include "support/whole_files.h"

namespace kestrum::testing {

// Resolved next to this source file through __FILE__, so the fixtures are found by the path
// recorded at build time, whatever the working directory.
std::string movieFixture(const char* name) {
  return (std::filesystem::path(__FILE__).parent_path() / "fixtures" / name).string();
}

namespace {

// A format-0 MIDI file with one track: a note on and off, then the end of the track.
std::string midiFile() {
  // The count argument keeps the embedded zero bytes, which a plain C string would cut at the
  // first one.
  const std::string header("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14);
  const std::string events("\x00\x90\x3c\x40\x60\x80\x3c\x40\x00\xff\x2f\x00", 12);
  std::string track("MTrk\0\0\0", 7);
  // The track header's last length byte is filled from the events' size, 12, which fits in one
  // byte.
  track += static_cast<char>(events.size());
  return header + track + events;
}

}  // namespace

std::vector<BadMedia> writeBadMedia() {
  std::vector<BadMedia> media = {
      {"empty file", scratchPath("empty.mpg")},
      {"text named .avi", scratchPath("notes.avi")},
      {"MP4 cut before its index", scratchPath("cut.mp4")},
      {"MIDI music", scratchPath("theme.mid")},
      {"playlist pointing at a movie", scratchPath("list.m3u")},
  };
  // Each path is written before the list is returned, so every entry names a file that exists.
  writeBytes(media[0].path, "");
  writeBytes(media[1].path, "These are not the frames you are looking for.\nJust text.\n");
  std::string movie = readBytes(movieFixture("moving_640x480.mp4"));
  // Half of the movie fixture's bytes, to give a truncated MP4.
  writeBytes(media[2].path, movie.substr(0, movie.size() / 2));
  writeBytes(media[3].path, midiFile());
  // The playlist's single entry is the fixture's own path, so following it would find a playable
  // movie.
  writeBytes(media[4].path, "#EXTM3U\n" + movieFixture("red_over_blue.mpg") + "\n");
  return media;
}

}  // namespace kestrum::testing

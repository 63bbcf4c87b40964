// The media player: movie and music files decoded and played by libmpv, with the pictures
// drawn on request into the window's GL context or into memory. Playback runs on the player's
// own threads; the caller reads what it reports (loaded, failed, position, end, picture size)
// by polling, never by asking and waiting.
// Surprising:
// - While a picture player exists, nothing here makes a call that waits for the player's
//   core: the caller's thread both draws and polls, and one such call from it stalls about
//   200 ms (the core waits for the drawing thread, which waits for the core, until mpv's own
//   time-out). Results of a load therefore come from a short bounded wait on reports.
// - A player set up for a game reads no configuration, runs no scripts, binds no keys, draws
//   no on-screen controls, decodes in software, and follows no references out of a file
//   (playlists, linked files). Without an audio device it plays silently at the same pace.
// - At the end of a file the player holds on its last frame (ended), so that playing again is
//   a seek: the path may be gone by then.
// Needs: libmpv (client and render API), the GL loader of window.h, the environment.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrum::platform {

struct MediaPlayer;

// How a player shows pictures.
enum class MediaPicture {
  kNone,      // sound only: video tracks are not even decoded
  kOpenGL,    // drawn with mpv's GL renderer into a framebuffer of the current GL context
  kSoftware,  // drawn into memory by mpv's software renderer
};

struct MediaPlayerSettings {
  MediaPicture picture = MediaPicture::kNone;
  // Loads the file and shows its first picture, but plays only once resumeMedia is called.
  bool startPaused = false;
  // Frames as fast as they decode and no sound; for measurements, not for games.
  bool unpaced = false;
};

// What the player reported last.
struct MediaStatus {
  bool loaded = false;    // the file was opened and plays (or played)
  bool failed = false;    // the file could not be played, or playback broke off
  bool ended = false;     // playback reached the end and holds there
  double position = 0.0;  // seconds from the start
  double duration = 0.0;  // seconds; 0 while unknown
  // The picture's display size (pixel aspect applied); 0 when the file has no picture.
  int pictureWidth = 0;
  int pictureHeight = 0;
  int64_t droppedFrames = 0;  // frames the decoder or the output had to skip
};

// A player for the given settings, or null when none can be made. For kOpenGL the GL context
// the pictures go to must be current; when mpv's GL renderer refuses that context (below
// OpenGL 2.1, say), the player draws in software instead: mediaPicture() says which.
MediaPlayer* createMediaPlayer(const MediaPlayerSettings& settings);
MediaPicture mediaPicture(const MediaPlayer* player);

// Starts loading path and playing it from the start; false when the request was refused.
bool startMediaFile(MediaPlayer* player, const char* path);
// Polls until the file plays (true) or failed (false), or timeoutMs passes (false).
bool waitForMediaStart(MediaPlayer* player, double timeoutMs);

// Reads every waiting report into the status; never waits.
void pollMediaPlayer(MediaPlayer* player);
const MediaStatus& mediaStatus(const MediaPlayer* player);

// Plays on from where a paused player holds.
void resumeMedia(MediaPlayer* player);
// Seeks to the start and plays on (after the end, or at any time).
void restartMedia(MediaPlayer* player);

// Waits up to timeoutMs for the player to report something or offer a new picture; returns at
// once when something is already waiting.
void waitForMediaActivity(MediaPlayer* player, double timeoutMs);
// True while a new picture waits to be drawn.
bool mediaFrameWaiting(MediaPlayer* player);
// Draws the current picture stretched over width x height of framebuffer (0: the window's),
// rows from the bottom as GL counts them. GL players only; the GL context must be current.
bool drawMediaFrame(MediaPlayer* player, unsigned framebuffer, int width, int height);
// Draws the current picture stretched over width x height bytes of red, green, blue and one
// unused byte per pixel, rows from the top, stride bytes apart. Software players only.
bool drawMediaFrameToMemory(MediaPlayer* player, uint8_t* pixels, int width, int height,
                            size_t stride);
// Tells the player that the drawn picture went to the screen, for its timing.
void reportMediaSwap(MediaPlayer* player);

// Stops and frees the player: its drawing state first (for a GL player with the same context
// current), then the player itself. Null is ignored.
void destroyMediaPlayer(MediaPlayer* player);

}  // namespace kestrum::platform

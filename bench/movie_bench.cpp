// Movies in the game's window, beside mpv on its own (libmpv with its own window and GL output,
// the player as a person would run it), in one run. Needs a display: run it under
// scripts/run-in-xvfb (llvmpipe there, so every picture costs CPU).
// - FirstFrame: showMovie's steps from the name to the first picture on the screen (resolve,
//   player and renderer made, file loaded, first picture drawn and swapped), for the 640 x 360
//   clip; first_frame_ms is the median, close_ms the median time to close the movie after.
// - Playback/Kestrum and Playback/MpvAlone: the 640 x 480, 30 frames a second clip played at
//   its pace for 6 s into a 1024 x 768 window; dropped counts the frames the decoder or the
//   output skipped, cpu_percent the process's CPU time per wall second (all threads).
// - Unpaced/Kestrum and Unpaced/MpvAlone: the same clip 5 times through with no pacing and no
//   sound; fps is pictures on the screen per second.
#include <benchmark/benchmark.h>
#include <mpv/client.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/basic_string.h"
#include "engine/engine_state.h"
#include "files/media_resolver.h"
#include "movie/movie_picture.h"
#include "movie/movie_window.h"
#include "platform/media_player.h"
#include "platform/window.h"
#include "renderer/opengl_varizevu.h"
#include "renderer/renderer_lifecycle.h"

namespace kestrum {
namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr double kPlaybackSeconds = 6.0;
constexpr int kUnpacedRounds = 5;
constexpr int kClipFrames = 60;  // moving_640x480.mp4: 2 s at 30 frames a second

std::string fixture(const char* name) {
  std::filesystem::path root = std::filesystem::path(__FILE__).parent_path().parent_path();
  return (root / "tests" / "movie" / "fixtures" / name).string();
}

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The runtime's window and renderer, made once for the whole run.
bool ensureRenderer() {
  if (engine.renderer != nullptr) return true;
  engine.screenWidth = kWidth;
  engine.screenHeight = kHeight;
  engine.framesPerSecond = 60;
  engine.windowHandle = platform::createWindow("movie bench", 0, 0, kWidth, kHeight);
  if (engine.windowHandle == nullptr) return false;
  platform::showWindow(engine.windowHandle);
  return renderer::create();
}

// One pass of showMovie's loop: a waiting picture drawn and swapped. True when one was.
bool showOnePicture(MovieWindow& window) {
  platform::pollMediaPlayer(window.player);
  if (!platform::mediaFrameWaiting(window.player) ||
      !drawMoviePicture(*engine.renderer, window.player, window.picture, kWidth, kHeight)) {
    platform::waitForMediaActivity(window.player, 5.0);
    return false;
  }
  presentMoviePicture(*engine.renderer);
  platform::reportMediaSwap(window.player);
  platform::WindowEvent event;
  while (platform::pollEvent(&event)) {
  }
  return true;
}

void firstFrame(benchmark::State& state) {
  if (!ensureRenderer()) {
    state.SkipWithError("no window");
    return;
  }
  std::vector<double> times;
  std::vector<double> closeTimes;
  for (auto _ : state) {
    auto start = Clock::now();
    std::string path;
    resolveMediaFile(movieMediaResolver(), fixture("red_over_blue.mpg").c_str(), path);
    MovieOpening opening = MovieOpening::kNoPlayer;
    MovieWindow* window = openMovieWindow(path, true, true, &opening);
    if (window == nullptr) {
      state.SkipWithError("the clip did not open");
      return;
    }
    resumeMovie(*window);
    while (!showOnePicture(*window) && msSince(start) < 5000.0) {
    }
    times.push_back(msSince(start));
    auto closing = Clock::now();
    closeMovieWindow(window);
    closeTimes.push_back(msSince(closing));
  }
  std::sort(times.begin(), times.end());
  state.counters["first_frame_ms"] = times[times.size() / 2];
  state.counters["worst_ms"] = times.back();
  std::sort(closeTimes.begin(), closeTimes.end());
  state.counters["close_ms"] = closeTimes[closeTimes.size() / 2];
}

struct PlaybackFigures {
  double seconds = 0.0;
  double cpuSeconds = 0.0;
  int64_t pictures = 0;
  int64_t dropped = 0;
};

// Our way: the player in the runtime's window, restarted at each end as a looped showMovie.
PlaybackFigures playInWindow(bool unpaced) {
  PlaybackFigures figures;
  platform::MediaPlayerSettings settings;
  settings.picture = pictureWayForContext();
  settings.unpaced = unpaced;
  MovieWindow window;
  {
    ForeignGLScope scope(*engine.renderer);
    window.player = platform::createMediaPlayer(settings);
  }
  window.showsPicture = true;
  if (window.player == nullptr) return figures;
  platform::startMediaFile(window.player, fixture("moving_640x480.mp4").c_str());
  platform::waitForMediaStart(window.player, 3000.0);
  auto start = Clock::now();
  std::clock_t cpuStart = std::clock();
  int rounds = 1;
  for (;;) {
    if (showOnePicture(window)) ++figures.pictures;
    const platform::MediaStatus& status = platform::mediaStatus(window.player);
    bool done = unpaced ? status.ended && rounds == kUnpacedRounds
                        : msSince(start) >= kPlaybackSeconds * 1000.0;
    if (done || status.failed) break;
    if (status.ended) {
      platform::restartMedia(window.player);
      ++rounds;
    }
  }
  figures.seconds = msSince(start) / 1000.0;
  figures.cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  figures.dropped = platform::mediaStatus(window.player).droppedFrames;
  ForeignGLScope scope(*engine.renderer);
  releaseMoviePicture(window.picture);
  platform::destroyMediaPlayer(window.player);
  return figures;
}

// mpv on its own: its own window and GL output, the same clip, the same decoding.
PlaybackFigures playWithMpvAlone(bool unpaced) {
  PlaybackFigures figures;
  mpv_handle* mpv = mpv_create();
  if (mpv == nullptr) return figures;
  for (const char* option :
       {"config=no", "load-scripts=no", "ytdl=no", "osc=no", "terminal=no", "hwdec=no", "vo=gpu",
        "gpu-context=x11", "gpu-sw=yes", "gpu-hwdec-interop=no", "ao=null", "keep-open=yes",
        "keep-open-pause=no", "geometry=1024x768+0+0", "keepaspect-window=no",
        "opengl-swapinterval=0", "input-default-bindings=no"}) {
    std::string text(option);
    size_t equals = text.find('=');
    mpv_set_option_string(mpv, text.substr(0, equals).c_str(), text.substr(equals + 1).c_str());
  }
  if (unpaced) {
    mpv_set_option_string(mpv, "untimed", "yes");
    mpv_set_option_string(mpv, "audio", "no");
  }
  if (mpv_initialize(mpv) < 0) {
    mpv_terminate_destroy(mpv);
    return figures;
  }
  mpv_observe_property(mpv, 1, "eof-reached", MPV_FORMAT_FLAG);
  mpv_observe_property(mpv, 2, "frame-drop-count", MPV_FORMAT_INT64);
  mpv_observe_property(mpv, 3, "decoder-frame-drop-count", MPV_FORMAT_INT64);
  std::string file = fixture("moving_640x480.mp4");
  const char* load[] = {"loadfile", file.c_str(), nullptr};
  mpv_command(mpv, load);
  // Timing starts with the first picture's file loaded, as for the runtime.
  for (;;) {
    mpv_event* event = mpv_wait_event(mpv, 3.0);
    if (event->event_id == MPV_EVENT_FILE_LOADED || event->event_id == MPV_EVENT_NONE) break;
  }
  auto start = Clock::now();
  std::clock_t cpuStart = std::clock();
  int rounds = 1;
  int64_t drops[2] = {0, 0};
  bool ended = false;
  for (;;) {
    mpv_event* event = mpv_wait_event(mpv, 0.05);
    if (event->event_id == MPV_EVENT_PROPERTY_CHANGE) {
      auto* property = static_cast<mpv_event_property*>(event->data);
      if (property->data != nullptr) {
        if (event->reply_userdata == 1) ended = *static_cast<int*>(property->data) != 0;
        if (event->reply_userdata == 2) drops[0] = *static_cast<int64_t*>(property->data);
        if (event->reply_userdata == 3) drops[1] = *static_cast<int64_t*>(property->data);
      }
    }
    bool done =
        unpaced ? ended && rounds == kUnpacedRounds : msSince(start) >= kPlaybackSeconds * 1000.0;
    if (done) break;
    if (ended) {
      const char* seek[] = {"seek", "0", "absolute", nullptr};
      mpv_command(mpv, seek);
      ended = false;
      ++rounds;
    }
  }
  figures.seconds = msSince(start) / 1000.0;
  figures.cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  figures.dropped = drops[0] + drops[1];
  // Every picture of every round, less those it dropped.
  figures.pictures = rounds * kClipFrames - figures.dropped;
  mpv_terminate_destroy(mpv);
  return figures;
}

template <bool kMpvAlone>
void playback(benchmark::State& state) {
  if (!ensureRenderer()) {
    state.SkipWithError("no window");
    return;
  }
  PlaybackFigures figures;
  for (auto _ : state) figures = kMpvAlone ? playWithMpvAlone(false) : playInWindow(false);
  state.counters["dropped"] = static_cast<double>(figures.dropped);
  state.counters["cpu_percent"] = 100.0 * figures.cpuSeconds / std::max(figures.seconds, 1e-9);
}

template <bool kMpvAlone>
void unpaced(benchmark::State& state) {
  if (!ensureRenderer()) {
    state.SkipWithError("no window");
    return;
  }
  PlaybackFigures figures;
  for (auto _ : state) figures = kMpvAlone ? playWithMpvAlone(true) : playInWindow(true);
  state.counters["fps"] = static_cast<double>(figures.pictures) / std::max(figures.seconds, 1e-9);
  state.counters["cpu_percent"] = 100.0 * figures.cpuSeconds / std::max(figures.seconds, 1e-9);
}

BENCHMARK(firstFrame)->Name("FirstFrame")->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(playback<false>)->Name("Playback/Kestrum")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(playback<true>)->Name("Playback/MpvAlone")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(unpaced<false>)->Name("Unpaced/Kestrum")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(unpaced<true>)->Name("Unpaced/MpvAlone")->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace kestrum

// The media player on libmpv: the player's set-up for a game, the render context in the GL
// context (or mpv's software renderer), and the reports read back as events.
// Surprising: the only calls made once a render context exists are those mpv documents as
// safe from the drawing thread: asynchronous commands and property writes, observed
// properties and event reads that do not wait. The callbacks only raise flags and wake the
// waiting thread; they may not call mpv.
// Needs: libmpv, the GL loader (window.h), the environment (SDL_AUDIODRIVER).
#include "platform/media_player.h"

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/environment.h"
#include "platform/window.h"

namespace kestrum::platform {

namespace {

// Which observed property a change report is about.
enum PropertyId : uint64_t {
  kEndReached = 1,
  kPosition,
  kDuration,
  kPictureWidth,
  kPictureHeight,
  kStoredWidth,
  kStoredHeight,
  kIdle,
  kDecoderDrops,
  kOutputDrops,
};

// The reply of the load command, to tell its refusal from other commands' replies.
constexpr uint64_t kLoadReply = 100;

// Options every player gets: nothing from the user's mpv set-up, nothing the player does on
// its own beyond playing the one file it is given.
constexpr const char* kGameOptions[][2] = {
    {"config", "no"},
    {"load-scripts", "no"},
    {"ytdl", "no"},
    {"input-default-bindings", "no"},
    {"input-vo-keyboard", "no"},
    {"input-cursor", "no"},
    {"osc", "no"},
    {"osd-level", "0"},
    {"terminal", "no"},
    {"hwdec", "no"},
    {"gpu-hwdec-interop", "no"},
    {"resume-playback", "no"},
    {"save-position-on-quit", "no"},
    {"load-stats-overlay", "no"},
    {"load-osd-console", "no"},
    {"load-auto-profiles", "no"},
    {"stop-screensaver", "no"},
    {"force-window", "no"},
    // A file is played alone: no subtitles or sound tracks beside it, no cover art as a
    // picture, no playlist, linked file or archive member opened from inside it.
    {"sub-auto", "no"},
    {"audio-file-auto", "no"},
    {"cover-art-auto", "no"},
    {"audio-display", "no"},
    {"sid", "no"},
    {"access-references", "no"},
    // At the end the player holds the last frame instead of unloading, so playing again is a
    // seek; it does not pause there, so the seek alone plays on.
    {"keep-open", "yes"},
    {"keep-open-pause", "no"},
    {"idle", "yes"},
    // The caller's picture rectangle already keeps the aspect.
    {"keepaspect", "no"},
    // Frames are handed over when they are due; drawing never blocks on their display time.
    {"video-timing-offset", "0"},
    {"audio-fallback-to-null", "yes"},
};

// The silent output counts what is buffered as played the moment a file ends, which cuts the
// end of a sound-only file by the buffers' length: small buffers keep the cut below 0.1 s.
constexpr const char* kSilentBufferSeconds = "0.02";

bool silentAudioWanted() {
  // The runtime's own sound follows SDL_AUDIODRIVER; a silent or file driver there means no
  // sound card should be reached for movies either.
  const char* driver = environmentValue("SDL_AUDIODRIVER");
  return driver != nullptr &&
         (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0);
}

void* glAddress(void*, const char* name) { return glFunctionAddress(name); }

}  // namespace

struct MediaPlayer {
  mpv_handle* mpv = nullptr;
  mpv_render_context* render = nullptr;
  MediaPicture picture = MediaPicture::kNone;
  MediaStatus status;
  // The picture's size as displayed (pixel aspect applied), known once the output is set up,
  // and as stored in the file, known as soon as it is loaded.
  int displayWidth = 0;
  int displayHeight = 0;
  int storedWidth = 0;
  int storedHeight = 0;
  bool idle = false;  // no file loaded, no video output left
  int64_t decoderDrops = 0;
  int64_t outputDrops = 0;
  bool frameWaiting = false;
  // Set from mpv's threads: a report is waiting, or the renderer has something new.
  std::atomic<bool> reportWaiting{false};
  std::atomic<bool> updateWaiting{false};
  std::mutex mutex;
  std::condition_variable wake;
};

namespace {

void notify(MediaPlayer* player, std::atomic<bool>& flag) {
  {
    std::lock_guard<std::mutex> lock(player->mutex);
    flag.store(true);
  }
  player->wake.notify_all();
}

void onReport(void* context) {
  auto* player = static_cast<MediaPlayer*>(context);
  notify(player, player->reportWaiting);
}

void onRenderUpdate(void* context) {
  auto* player = static_cast<MediaPlayer*>(context);
  notify(player, player->updateWaiting);
}

bool setUpCore(mpv_handle* mpv, const MediaPlayerSettings& settings) {
  // Options a build may lack (those of its scripts) are left out quietly; without these two a
  // player would read the user's set-up or follow a file out to others, so it is not made.
  for (const auto& option : kGameOptions) mpv_set_option_string(mpv, option[0], option[1]);
  if (mpv_set_option_string(mpv, "config", "no") < 0 ||
      mpv_set_option_string(mpv, "access-references", "no") < 0) {
    return false;
  }
  if (settings.picture == MediaPicture::kNone) {
    if (mpv_set_option_string(mpv, "vo", "null") < 0) return false;
    mpv_set_option_string(mpv, "vid", "no");
  } else if (mpv_set_option_string(mpv, "vo", "libmpv") < 0) {
    return false;
  }
  if (settings.startPaused) mpv_set_option_string(mpv, "pause", "yes");
  if (settings.unpaced) {
    mpv_set_option_string(mpv, "untimed", "yes");
    mpv_set_option_string(mpv, "audio", "no");
  } else if (silentAudioWanted()) {
    mpv_set_option_string(mpv, "ao", "null");
    mpv_set_option_string(mpv, "audio-buffer", kSilentBufferSeconds);
  }
  mpv_set_option_string(mpv, "ao-null-buffer", kSilentBufferSeconds);
  return mpv_initialize(mpv) >= 0;
}

void observeProperties(mpv_handle* mpv) {
  mpv_observe_property(mpv, kEndReached, "eof-reached", MPV_FORMAT_FLAG);
  mpv_observe_property(mpv, kPosition, "time-pos", MPV_FORMAT_DOUBLE);
  mpv_observe_property(mpv, kDuration, "duration", MPV_FORMAT_DOUBLE);
  mpv_observe_property(mpv, kPictureWidth, "dwidth", MPV_FORMAT_INT64);
  mpv_observe_property(mpv, kPictureHeight, "dheight", MPV_FORMAT_INT64);
  mpv_observe_property(mpv, kStoredWidth, "width", MPV_FORMAT_INT64);
  mpv_observe_property(mpv, kStoredHeight, "height", MPV_FORMAT_INT64);
  mpv_observe_property(mpv, kIdle, "idle-active", MPV_FORMAT_FLAG);
  mpv_observe_property(mpv, kDecoderDrops, "decoder-frame-drop-count", MPV_FORMAT_INT64);
  mpv_observe_property(mpv, kOutputDrops, "frame-drop-count", MPV_FORMAT_INT64);
}

mpv_render_context* createGLRenderer(mpv_handle* mpv) {
  mpv_opengl_init_params glInit{glAddress, nullptr};
  char apiType[] = MPV_RENDER_API_TYPE_OPENGL;
  mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, apiType},
                               {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  mpv_render_context* render = nullptr;
  if (mpv_render_context_create(&render, mpv, params) < 0) return nullptr;
  return render;
}

mpv_render_context* createSoftwareRenderer(mpv_handle* mpv) {
  char apiType[] = MPV_RENDER_API_TYPE_SW;
  mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, apiType},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  mpv_render_context* render = nullptr;
  if (mpv_render_context_create(&render, mpv, params) < 0) return nullptr;
  return render;
}

// Property values by their observed id; an unavailable property reads as 0 or false.
void takeProperty(MediaPlayer& player, uint64_t id, const mpv_event_property& property) {
  MediaStatus& status = player.status;
  double number = 0.0;
  int64_t whole = 0;
  int flag = 0;
  if (property.data != nullptr) {
    if (property.format == MPV_FORMAT_DOUBLE) number = *static_cast<double*>(property.data);
    if (property.format == MPV_FORMAT_INT64) whole = *static_cast<int64_t*>(property.data);
    if (property.format == MPV_FORMAT_FLAG) flag = *static_cast<int*>(property.data);
  }
  // Picture sizes beyond any real screen are taken as no picture.
  constexpr int64_t kLargestPicture = 1 << 16;
  int side = (whole > 0 && whole <= kLargestPicture) ? static_cast<int>(whole) : 0;
  switch (id) {
    case kEndReached:
      status.ended = flag != 0;
      break;
    case kPosition:
      status.position = number;
      break;
    case kDuration:
      status.duration = number;
      break;
    case kPictureWidth:
      player.displayWidth = side;
      break;
    case kPictureHeight:
      player.displayHeight = side;
      break;
    case kStoredWidth:
      player.storedWidth = side;
      break;
    case kStoredHeight:
      player.storedHeight = side;
      break;
    case kIdle:
      player.idle = flag != 0;
      break;
    case kDecoderDrops:
      player.decoderDrops = std::max<int64_t>(whole, 0);
      break;
    case kOutputDrops:
      player.outputDrops = std::max<int64_t>(whole, 0);
      break;
    default:
      break;
  }
}

// The displayed size once known. Until then the stored size stands in: the output waits for
// its first picture to be drawn before it reports the displayed size, and a picture not drawn
// for lack of a size stalls it (for mpv's time-out of 200 ms).
void updatePictureSize(MediaPlayer& player) {
  bool displayed = player.displayWidth > 0 && player.displayHeight > 0;
  player.status.pictureWidth = displayed ? player.displayWidth : player.storedWidth;
  player.status.pictureHeight = displayed ? player.displayHeight : player.storedHeight;
}

void takeEndOfFile(MediaStatus& status, const mpv_event_end_file& end) {
  // With keep-open the file only ends this way when it failed, was redirected to other
  // entries (refused: they are not followed), or stopped.
  if (!status.loaded || end.reason == MPV_END_FILE_REASON_ERROR ||
      end.reason == MPV_END_FILE_REASON_REDIRECT) {
    status.failed = true;
  }
  status.ended = true;
}

}  // namespace

MediaPlayer* createMediaPlayer(const MediaPlayerSettings& settings) {
  mpv_handle* mpv = mpv_create();
  if (mpv == nullptr) return nullptr;
  if (!setUpCore(mpv, settings)) {
    mpv_terminate_destroy(mpv);
    return nullptr;
  }
  auto* player = new MediaPlayer;
  player->mpv = mpv;
  mpv_set_wakeup_callback(mpv, onReport, player);
  observeProperties(mpv);
  if (settings.picture != MediaPicture::kNone) {
    if (settings.picture == MediaPicture::kOpenGL) {
      player->render = createGLRenderer(mpv);
      player->picture = MediaPicture::kOpenGL;
    }
    if (player->render == nullptr) {
      player->render = createSoftwareRenderer(mpv);
      player->picture = MediaPicture::kSoftware;
    }
    if (player->render == nullptr) {
      destroyMediaPlayer(player);
      return nullptr;
    }
    mpv_render_context_set_update_callback(player->render, onRenderUpdate, player);
  }
  return player;
}

MediaPicture mediaPicture(const MediaPlayer* player) {
  return player != nullptr ? player->picture : MediaPicture::kNone;
}

bool startMediaFile(MediaPlayer* player, const char* path) {
  if (player == nullptr || path == nullptr || path[0] == '\0') return false;
  // A relative name that looks like a protocol ("x://", "-" for standard input) must stay a
  // file name.
  std::string file = path[0] == '/' ? std::string(path) : "./" + std::string(path);
  const char* command[] = {"loadfile", file.c_str(), "replace", nullptr};
  player->status = MediaStatus{};
  player->displayWidth = player->displayHeight = 0;
  player->storedWidth = player->storedHeight = 0;
  return mpv_command_async(player->mpv, kLoadReply, command) >= 0;
}

bool waitForMediaStart(MediaPlayer* player, double timeoutMs) {
  if (player == nullptr) return false;
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::microseconds(static_cast<int64_t>(std::max(timeoutMs, 0.0) * 1e3));
  for (;;) {
    pollMediaPlayer(player);
    if (player->status.failed) return false;
    if (player->status.loaded) return true;
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    std::unique_lock<std::mutex> lock(player->mutex);
    player->wake.wait_until(lock, deadline, [player] { return player->reportWaiting.load(); });
  }
}

void pollMediaPlayer(MediaPlayer* player) {
  if (player == nullptr) return;
  player->reportWaiting.store(false);
  MediaStatus& status = player->status;
  for (;;) {
    mpv_event* event = mpv_wait_event(player->mpv, 0.0);
    if (event->event_id == MPV_EVENT_NONE) break;
    switch (event->event_id) {
      case MPV_EVENT_FILE_LOADED:
        status.loaded = true;
        break;
      case MPV_EVENT_END_FILE:
        takeEndOfFile(status, *static_cast<mpv_event_end_file*>(event->data));
        break;
      case MPV_EVENT_COMMAND_REPLY:
        if (event->reply_userdata == kLoadReply && event->error < 0) {
          status.failed = true;
          status.ended = true;
        }
        break;
      case MPV_EVENT_PROPERTY_CHANGE:
        takeProperty(*player, event->reply_userdata,
                     *static_cast<mpv_event_property*>(event->data));
        status.droppedFrames = player->decoderDrops + player->outputDrops;
        updatePictureSize(*player);
        break;
      case MPV_EVENT_SHUTDOWN:
        status.failed = !status.loaded;
        status.ended = true;
        break;
      default:
        break;
    }
  }
}

const MediaStatus& mediaStatus(const MediaPlayer* player) {
  static const MediaStatus none;
  return player != nullptr ? player->status : none;
}

void resumeMedia(MediaPlayer* player) {
  if (player == nullptr) return;
  int paused = 0;
  mpv_set_property_async(player->mpv, 0, "pause", MPV_FORMAT_FLAG, &paused);
}

void restartMedia(MediaPlayer* player) {
  if (player == nullptr) return;
  const char* seek[] = {"seek", "0", "absolute", nullptr};
  mpv_command_async(player->mpv, 0, seek);
  resumeMedia(player);
  // The end is left behind at once, so that a second look before mpv reports the seek does
  // not restart again.
  player->status.ended = false;
  player->status.position = 0.0;
}

void waitForMediaActivity(MediaPlayer* player, double timeoutMs) {
  if (player == nullptr || timeoutMs <= 0.0) return;
  std::unique_lock<std::mutex> lock(player->mutex);
  player->wake.wait_for(
      lock, std::chrono::microseconds(static_cast<int64_t>(timeoutMs * 1e3)),
      [player] { return player->reportWaiting.load() || player->updateWaiting.load(); });
}

bool mediaFrameWaiting(MediaPlayer* player) {
  if (player == nullptr || player->render == nullptr) return false;
  if (player->updateWaiting.exchange(false)) {
    uint64_t flags = mpv_render_context_update(player->render);
    if ((flags & MPV_RENDER_UPDATE_FRAME) != 0) player->frameWaiting = true;
  }
  return player->frameWaiting;
}

bool drawMediaFrame(MediaPlayer* player, unsigned framebuffer, int width, int height) {
  if (player == nullptr || player->picture != MediaPicture::kOpenGL || width <= 0 || height <= 0) {
    return false;
  }
  mpv_opengl_fbo target{static_cast<int>(framebuffer), width, height, 0};
  // GL counts rows from the bottom; mpv's pictures are top first.
  int flip = 1;
  int block = 0;
  mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                               {MPV_RENDER_PARAM_FLIP_Y, &flip},
                               {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  player->frameWaiting = false;
  return mpv_render_context_render(player->render, params) >= 0;
}

bool drawMediaFrameToMemory(MediaPlayer* player, uint8_t* pixels, int width, int height,
                            size_t stride) {
  if (player == nullptr || player->picture != MediaPicture::kSoftware || pixels == nullptr ||
      width <= 0 || height <= 0 || stride < static_cast<size_t>(width) * 4) {
    return false;
  }
  int size[2] = {width, height};
  char format[] = "rgb0";
  int block = 0;
  mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                               {MPV_RENDER_PARAM_SW_FORMAT, format},
                               {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                               {MPV_RENDER_PARAM_SW_POINTER, pixels},
                               {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  player->frameWaiting = false;
  return mpv_render_context_render(player->render, params) >= 0;
}

void reportMediaSwap(MediaPlayer* player) {
  if (player != nullptr && player->render != nullptr) {
    mpv_render_context_report_swap(player->render);
  }
}

namespace {

// Marks the waiting picture drawn without drawing it.
void skipFrame(MediaPlayer* player) {
  int skip = 1;
  mpv_render_param params[] = {{MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  player->frameWaiting = false;
  mpv_render_context_render(player->render, params);
}

// mpv's output thread waits for each picture it hands over to be drawn (for at most 200 ms)
// before it goes on, stopping included; freeing the render context with a picture pending
// waits out that time. So the file is unloaded first, pending pictures are skipped, until the
// player is idle.
void unloadBeforeFreeingRenderer(MediaPlayer* player) {
  constexpr double kUnloadWaitMs = 500.0;
  const char* stop[] = {"stop", nullptr};
  if (mpv_command_async(player->mpv, 0, stop) < 0) return;
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::microseconds(static_cast<int64_t>(kUnloadWaitMs * 1e3));
  for (;;) {
    pollMediaPlayer(player);
    if (mediaFrameWaiting(player)) skipFrame(player);
    if (player->idle || std::chrono::steady_clock::now() >= deadline) return;
    std::unique_lock<std::mutex> lock(player->mutex);
    player->wake.wait_until(lock, deadline, [player] {
      return player->reportWaiting.load() || player->updateWaiting.load();
    });
  }
}

}  // namespace

void destroyMediaPlayer(MediaPlayer* player) {
  if (player == nullptr) return;
  if (player->render != nullptr) {
    unloadBeforeFreeingRenderer(player);
    mpv_render_context_set_update_callback(player->render, nullptr, nullptr);
    mpv_render_context_free(player->render);
    player->render = nullptr;
  }
  // With no render context left the player may be waited for.
  mpv_terminate_destroy(player->mpv);
  delete player;
}

}  // namespace kestrum::platform

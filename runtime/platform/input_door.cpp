// The input door: the session (a replay read and checked, a recording file opened), the stamp
// (frame being drawn, reads in it), the recording's writer, and the replay's device and window
// moments. What reads find by asking is in input_door_observations.cpp.
// Lines recorded within a frame are kept in memory and written at the frame's end (and when
// 64 KiB gather), so a crash loses at most the frame it happened in.
// A recording replaces only an earlier recording (or an empty file): a name mistyped into
// KESTRUM_RECORD never overwrites a save or a picture.
// Needs: the door's state, the recorded-input form, file access and identity.
#include "platform/input_door.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>

#include "platform/file_access.h"
#include "platform/file_identity.h"
#include "platform/input_door_state.h"

namespace kestrum::platform {

namespace door {

std::mutex sessionMutex;
Session session;

namespace {

constexpr size_t kFlushBytes = 64 * 1024;

void writePending() {
  if (session.file == kNoFile || session.pending.empty()) return;
  if (!writeFile(session.file, session.pending.data(), session.pending.size())) {
    std::fprintf(stderr, "Kestrum: writing the input recording %s failed (%s); it stops here.\n",
                 session.recordPath.c_str(), std::strerror(errno));
    closeFile(session.file);
    session.file = kNoFile;
  }
  session.pending.clear();
}

// A file at path that holds something and does not start as a recording does: recording over
// it would destroy what the name was mistyped for (a save, a picture).
bool holdsSomethingElse(const char* path) {
  // Only a regular file holds a save or a picture; reading a terminal or a FIFO would wait.
  struct stat info {};
  if (::stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  FileHandle file = openForReading(path);
  if (file == kNoFile) return false;
  static constexpr std::string_view kStart = "kestrum-input ";
  char start[kStart.size()];
  int64_t read = readFile(file, start, sizeof start);
  closeFile(file);
  return read > 0 && std::string_view(start, static_cast<size_t>(read)) != kStart;
}

bool readWholeText(const char* path, std::string* text, std::string* message) {
  FileHandle file = openForReading(path);
  if (file == kNoFile) {
    *message = std::string("it cannot be read (") + std::strerror(errno) + ")";
    return false;
  }
  int64_t size = fileSize(file);
  if (size < 0 || static_cast<uint64_t>(size) > kMostRecordingBytes) {
    closeFile(file);
    *message = size < 0 ? "its size cannot be read" : "it is larger than 256 MiB";
    return false;
  }
  text->resize(static_cast<size_t>(size));
  int64_t read = text->empty() ? 0 : readFile(file, text->data(), text->size());
  closeFile(file);
  if (read != size) {
    *message = "it cannot be read whole";
    return false;
  }
  return true;
}

}  // namespace

RecordedEvent stampNow() {
  RecordedEvent stamp;
  stamp.frame = session.presented + 1;
  stamp.read = session.reads;
  return stamp;
}

bool due(const RecordedEvent& event) { return !stampBefore(stampNow(), event); }

void record(RecordedEvent event) {
  if (session.file == kNoFile) return;
  RecordedEvent stamp = stampNow();
  event.frame = stamp.frame;
  event.read = stamp.read;
  appendRecordedEvent(&session.pending, event);
  if (session.pending.size() >= kFlushBytes) writePending();
}

JoystickSample restingSample() {
  JoystickSample sample;
  std::memset(&sample, 0, sizeof sample);
  for (uint32_t& hat : sample.hats) hat = 0xFFFFFFFFu;
  return sample;
}

// A replay that has handed over everything, and reached the stamp where the recorded run
// stopped, gives the game back to the devices. A file without that stamp (written by hand, or
// cut short by a crash) ends with the frame in which its last event was handed over, so that
// the game still sees that event.
void finishReplayWhenDone() {
  if (!session.replaying || session.devices.waiting() || session.windows.waiting() ||
      session.observations.waiting()) {
    return;
  }
  uint64_t frame = session.presented + 1;
  if (session.hasEnd) {
    if (!due(session.end)) return;
  } else if (session.drainedInFrame == 0) {
    session.drainedInFrame = frame;
    return;
  } else if (frame <= session.drainedInFrame) {
    return;
  }
  session.replaying = false;
  session.finished = true;
}

}  // namespace door

// The door's own names, from here on without their prefix.
using namespace door;

bool startInputReplay(const char* path, int screenWidth, int screenHeight, std::string* message) {
  std::lock_guard<std::mutex> lock(sessionMutex);
  std::string text;
  if (!readWholeText(path, &text, message)) return false;
  RecordingHeader header;
  uint64_t count = 0;
  if (!checkRecording(text, &header, &count, message)) return false;
  if (header.screenWidth != screenWidth || header.screenHeight != screenHeight) {
    *message = "it was recorded at " + std::to_string(header.screenWidth) + " x " +
               std::to_string(header.screenHeight) + " and the game runs at " +
               std::to_string(screenWidth) + " x " + std::to_string(screenHeight);
    return false;
  }
  session.replayText = std::move(text);
  session.replayHeader = header;
  session.replayPath = path;
  session.devices = ReplayCursor(session.replayText, Moment::kDevice);
  session.windows = ReplayCursor(session.replayText, Moment::kWindow);
  session.observations = ReplayCursor(session.replayText, Moment::kObservation);
  ReplayCursor ends(session.replayText, Moment::kEnd);
  session.hasEnd = ends.waiting();
  if (session.hasEnd) session.end = ends.next();
  session.replaying = true;
  session.finished = false;
  return true;
}

bool replayedRunSeed(uint32_t* seed) {
  std::lock_guard<std::mutex> lock(sessionMutex);
  if (session.replayText.empty() || !session.replayHeader.hasSeed) return false;
  *seed = session.replayHeader.seed;
  return true;
}

bool startInputRecording(const char* path, int screenWidth, int screenHeight, uint32_t seed,
                         std::string* message) {
  std::lock_guard<std::mutex> lock(sessionMutex);
  if (session.replaying && sameFile(path, session.replayPath.c_str())) {
    *message = "it is the replay being read, which recording would overwrite";
    return false;
  }
  if (holdsSomethingElse(path)) {
    *message =
        "it holds something that is not a recording of input, which recording would "
        "overwrite";
    return false;
  }
  FileHandle file = openForWriting(path);
  if (file == kNoFile) {
    *message = std::string("it cannot be created (") + std::strerror(errno) + ")";
    return false;
  }
  RecordingHeader header;
  header.screenWidth = screenWidth;
  header.screenHeight = screenHeight;
  header.hasSeed = true;
  header.seed = seed;
  header.recordsTaps = true;
  session.file = file;
  session.recordPath = path;
  session.pending = formatRecordingHeader(header);
  writePending();
  return session.file != kNoFile;
}

void stopInputSession() {
  std::lock_guard<std::mutex> lock(sessionMutex);
  if (session.file != kNoFile) {
    RecordedEvent end;
    end.kind = RecordedKind::kEnd;
    record(end);
    writePending();
    closeFile(session.file);
    session.file = kNoFile;
  }
  session.replaying = false;
}

bool replayingInput() {
  std::lock_guard<std::mutex> lock(sessionMutex);
  return session.replaying;
}

bool recordingInput() {
  std::lock_guard<std::mutex> lock(sessionMutex);
  return session.file != kNoFile;
}

uint64_t frameBeingDrawn() {
  std::lock_guard<std::mutex> lock(sessionMutex);
  return session.presented + 1;
}

void countPresentedFrame() {
  std::lock_guard<std::mutex> lock(sessionMutex);
  ++session.presented;
  session.reads = 0;
  writePending();
  finishReplayWhenDone();
}

void countInputRead() {
  std::lock_guard<std::mutex> lock(sessionMutex);
  if (session.reads < kMostStamp) ++session.reads;
}

namespace {

// The cursor's next event once its stamp is reached: taken, recorded and passed on.
bool takeDueEvent(ReplayCursor& cursor, RecordedEvent* event) {
  if (!session.replaying) return false;
  if (!cursor.waiting() || !due(cursor.next())) {
    finishReplayWhenDone();
    return false;
  }
  *event = cursor.next();
  cursor.advance();
  record(*event);
  return true;
}

}  // namespace

bool nextDueDeviceEvent(RecordedEvent* event) {
  std::lock_guard<std::mutex> lock(sessionMutex);
  return takeDueEvent(session.devices, event);
}

bool admitLiveDeviceEvent(RecordedEvent* event, std::string* nameStore) {
  std::lock_guard<std::mutex> lock(sessionMutex);
  if (session.replaying) return false;
  fitEventToForm(event, nameStore);
  record(*event);
  return true;
}

bool nextDueWindowEvent(RecordedKind* kind) {
  std::lock_guard<std::mutex> lock(sessionMutex);
  RecordedEvent event;
  if (!takeDueEvent(session.windows, &event)) return false;
  *kind = event.kind;
  return true;
}

bool admitLiveWindowEvent(RecordedKind kind) {
  std::lock_guard<std::mutex> lock(sessionMutex);
  bool ending = kind == RecordedKind::kClose || kind == RecordedKind::kQuit;
  if (session.replaying && !ending) return false;
  RecordedEvent event;
  event.kind = kind;
  record(event);
  return true;
}

bool takeReplayFinished() {
  std::lock_guard<std::mutex> lock(sessionMutex);
  if (!session.finished) return false;
  session.finished = false;
  std::fprintf(stderr,
               "Kestrum: the replay of %s has ended (frame %llu); the game goes on with the "
               "devices.\n",
               session.replayPath.c_str(), static_cast<unsigned long long>(session.presented + 1));
  return true;
}

void resetInputSession() {
  std::lock_guard<std::mutex> lock(sessionMutex);
  if (session.file != kNoFile) closeFile(session.file);
  session = Session();
}

}  // namespace kestrum::platform

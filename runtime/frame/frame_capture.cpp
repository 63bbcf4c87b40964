// Frame capture and screenshots: what the environment asks for, the read-back of the back
// buffer (the GL pack state it changes is put back, so a capture never alters what the game
// draws next), and the two ways a PNG is written. Captured frames are written straight into
// their folder, once a frame, without the flushes of a replacement; a screenshot is a person's
// file and is written as a whole new file under a name nothing has.
// Needs: the renderer's screen size, GL read-back, the capture PNG encoder, platform files,
// folders and environment, the input door's frame number.
#include "frame/frame_capture.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "frame/capture_png.h"
#include "platform/environment.h"
#include "platform/file_access.h"
#include "platform/file_replacement.h"
#include "platform/folder_making.h"
#include "platform/gl.h"
#include "platform/input_door.h"
#include "renderer/opengl_varizevu.h"

namespace kestrum {

namespace {

constexpr uint64_t kMostCaptureEvery = 1000000000;
// Screenshot numbers searched for a free name; beyond them the folder is taken to be unusable.
constexpr uint64_t kMostScreenshotNumber = 1000000;

struct CaptureState {
  std::string folder;  // with a trailing "/", or empty for no capture
  uint64_t every = 1;
  std::string programFolder;
  bool gameReadsScreenshotKey = false;
  bool screenshotKeyDown = false;
  bool screenshotWanted = false;
  uint64_t nextScreenshot = 1;
  bool writeFailureTold = false;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> png;
};

CaptureState capture;

uint64_t captureEvery() {
  const char* text = platform::environmentValue("KESTRUM_CAPTURE_EVERY");
  if (text == nullptr || text[0] == '\0') return 1;
  uint64_t value = 0;
  const char* digit = text;
  for (; *digit >= '0' && *digit <= '9' && value <= kMostCaptureEvery; ++digit) {
    value = value * 10 + static_cast<uint64_t>(*digit - '0');
  }
  if (*digit != '\0' || value < 1 || value > kMostCaptureEvery) {
    std::fprintf(stderr,
                 "Kestrum: KESTRUM_CAPTURE_EVERY=%s is not a whole number from 1 to %" PRIu64
                 "; every frame is captured.\n",
                 text, kMostCaptureEvery);
    return 1;
  }
  return value;
}

// The back buffer, rows from the bottom, 3 bytes a pixel, tightly packed.
void readBackBuffer(int width, int height, std::vector<uint8_t>* pixels) {
  pixels->resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  GLint alignment = 4;
  GLint readBuffer = GL_BACK;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels->data());
  glReadBuffer(static_cast<GLenum>(readBuffer));
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
}

void tellWriteFailure(const std::string& path) {
  if (capture.writeFailureTold) return;
  capture.writeFailureTold = true;
  std::fprintf(stderr,
               "Kestrum: the captured frame %s could not be written (%s); capturing goes on.\n",
               path.c_str(), std::strerror(errno));
}

void writeCapturedFrame(uint64_t frame) {
  char name[40];
  std::snprintf(name, sizeof name, "frame-%06" PRIu64 ".png", frame);
  std::string path = capture.folder + name;
  platform::FileHandle file = platform::openForWriting(path.c_str());
  bool written = file != platform::kNoFile &&
                 platform::writeFile(file, capture.png.data(), capture.png.size());
  platform::closeFile(file);
  if (!written) tellWriteFailure(path);
}

void saveScreenshot() {
  std::string path;
  for (; capture.nextScreenshot <= kMostScreenshotNumber; ++capture.nextScreenshot) {
    path = capture.programFolder + "/screenshot-" + std::to_string(capture.nextScreenshot) + ".png";
    if (!platform::nameTaken(path)) break;
  }
  if (capture.nextScreenshot > kMostScreenshotNumber) {
    std::fprintf(stderr, "Kestrum: no screenshot name is free in %s.\n",
                 capture.programFolder.c_str());
    return;
  }
  ++capture.nextScreenshot;
  if (!platform::replaceFileContents(path.c_str(), capture.png.data(), capture.png.size())) {
    std::fprintf(stderr, "Kestrum: the screenshot %s could not be saved (%s).\n", path.c_str(),
                 std::strerror(errno));
    return;
  }
  std::fprintf(stderr, "Kestrum: screenshot saved as %s\n", path.c_str());
}

}  // namespace

void startFrameCapture(const std::string& programFolder) {
  capture.programFolder = programFolder.empty() ? std::string(".") : programFolder;
  capture.folder.clear();
  const char* named = platform::environmentValue("KESTRUM_CAPTURE");
  if (named == nullptr || named[0] == '\0') return;
  std::string folder = platform::absolutePath(named);
  if (!platform::createFolders(folder)) {
    std::fprintf(stderr, "Kestrum: frames are not captured: the folder %s cannot be made (%s).\n",
                 folder.c_str(), std::strerror(errno));
    return;
  }
  if (folder.back() != '/') folder += '/';
  capture.folder = folder;
  capture.every = captureEvery();
}

void setGameReadsScreenshotKey(bool reads) { capture.gameReadsScreenshotKey = reads; }

void noteScreenshotKey(bool down) {
  if (down && !capture.screenshotKeyDown && !capture.gameReadsScreenshotKey) {
    capture.screenshotWanted = true;
  }
  capture.screenshotKeyDown = down;
}

void captureBeforeSwap(OpenGLVarizevu& renderer) {
  uint64_t frame = platform::frameBeingDrawn();
  bool frameWanted = !capture.folder.empty() && frame % capture.every == 0;
  bool screenshot = std::exchange(capture.screenshotWanted, false);
  if (!frameWanted && !screenshot) return;
  int width = renderer.screenWidth;
  int height = renderer.screenHeight;
  if (width < 1 || height < 1) return;
  readBackBuffer(width, height, &capture.pixels);
  if (!encodeCapturePng(capture.pixels.data(), width, height, &capture.png)) return;
  if (frameWanted) writeCapturedFrame(frame);
  if (screenshot) saveScreenshot();
}

}  // namespace kestrum

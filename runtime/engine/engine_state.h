// EngineState: the runtime's one global record, read and written on the game thread only
// (the network worker and the sound callback keep their shared state in their own records,
// behind their own locks). Every subsystem keeps its long-lived objects here and reads the
// window, the start-up settings and the clocks from here. Its fields are plain globals with the
// zero-filled initial values, except where a field says otherwise. The subsystems behind the
// object pointers are only declared here; each one's own header defines it.
// Needs: BasicString (core), the platform's window type.
#pragma once

#include "core/basic_string.h"

namespace kestrum {

namespace platform {
struct Window;
}

class OpenGLVarizevu;
class Varizevu3D;
class InputSystem;
class SoundSystem;
struct SoundSlot;
struct NetworkRecord;
class MediaResolver;
struct MovieWindow;

struct EngineState {
  void* instanceHandle = nullptr;  // the process has no module handle here; kept for callers
  platform::Window* windowHandle = nullptr;
  BasicString windowTitle;
  BasicString commandLine;
  int screenWidth = 0;
  int screenHeight = 0;
  int fullScreen = 0;
  int framesPerSecond = 0;
  int debugMode = 0;
  int directMouse = 0;
  unsigned char paused = 0;
  unsigned char escapeEnds = 1;
  double errorCode = 0.0;
  double errorLine = 0.0;
  double currentModule = 0.0;
  double currentLine = 0.0;
  OpenGLVarizevu* renderer = nullptr;
  Varizevu3D* engine3D = nullptr;
  InputSystem* input = nullptr;
  SoundSystem* sound = nullptr;
  SoundSlot* soundSlots = nullptr;  // 256 slots
  NetworkRecord* network = nullptr;
  int currentFont = 0;
  double frameTimeNow = 0.0;  // ms on the runtime clock
  double frameTimePrev = 0.0;
  double startTime = 0.0;
  MediaResolver* generalResolver = nullptr;
  MediaResolver* movieResolver = nullptr;
  MovieWindow* movieWindow = nullptr;
};

extern EngineState engine;

}  // namespace kestrum

// Keyboard and mouse on SDL2: the key table from the runtime's scan codes to SDL's, the
// characters keys type, and the pointer (its position, capture and placement). The event watch
// that latches keys, buttons, motion and text is in input_watch.cpp, the joysticks in
// joystick_devices.cpp; every reading passes the input door (input_door.h).
// Needs: SDL2 keyboard and mouse, X11 for the pointer outside the window, the input door.
#include "platform/input_devices.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/input_door.h"
#include "platform/recorded_input.h"
#include "platform/window.h"

namespace kestrum::platform {

namespace {

struct KeyEntry {
  int scanCode;
  SDL_Scancode sdl;
};

// The runtime's scan codes are the PC keyboard's set-1 codes (with 128 added for the E0
// extended keys), as DirectInput numbers them; SDL's are USB usage codes. Both name a key by
// its position, not by what the layout prints on it. Check against any table of set-1 codes.
constexpr KeyEntry kKeyTable[] = {
    {1, SDL_SCANCODE_ESCAPE},
    {2, SDL_SCANCODE_1},
    {3, SDL_SCANCODE_2},
    {4, SDL_SCANCODE_3},
    {5, SDL_SCANCODE_4},
    {6, SDL_SCANCODE_5},
    {7, SDL_SCANCODE_6},
    {8, SDL_SCANCODE_7},
    {9, SDL_SCANCODE_8},
    {10, SDL_SCANCODE_9},
    {11, SDL_SCANCODE_0},
    {12, SDL_SCANCODE_MINUS},
    {13, SDL_SCANCODE_EQUALS},
    {14, SDL_SCANCODE_BACKSPACE},
    {15, SDL_SCANCODE_TAB},
    {16, SDL_SCANCODE_Q},
    {17, SDL_SCANCODE_W},
    {18, SDL_SCANCODE_E},
    {19, SDL_SCANCODE_R},
    {20, SDL_SCANCODE_T},
    {21, SDL_SCANCODE_Y},
    {22, SDL_SCANCODE_U},
    {23, SDL_SCANCODE_I},
    {24, SDL_SCANCODE_O},
    {25, SDL_SCANCODE_P},
    {26, SDL_SCANCODE_LEFTBRACKET},
    {27, SDL_SCANCODE_RIGHTBRACKET},
    {28, SDL_SCANCODE_RETURN},
    {29, SDL_SCANCODE_LCTRL},
    {30, SDL_SCANCODE_A},
    {31, SDL_SCANCODE_S},
    {32, SDL_SCANCODE_D},
    {33, SDL_SCANCODE_F},
    {34, SDL_SCANCODE_G},
    {35, SDL_SCANCODE_H},
    {36, SDL_SCANCODE_J},
    {37, SDL_SCANCODE_K},
    {38, SDL_SCANCODE_L},
    {39, SDL_SCANCODE_SEMICOLON},
    {40, SDL_SCANCODE_APOSTROPHE},
    {41, SDL_SCANCODE_GRAVE},
    {42, SDL_SCANCODE_LSHIFT},
    {43, SDL_SCANCODE_BACKSLASH},
    {44, SDL_SCANCODE_Z},
    {45, SDL_SCANCODE_X},
    {46, SDL_SCANCODE_C},
    {47, SDL_SCANCODE_V},
    {48, SDL_SCANCODE_B},
    {49, SDL_SCANCODE_N},
    {50, SDL_SCANCODE_M},
    {51, SDL_SCANCODE_COMMA},
    {52, SDL_SCANCODE_PERIOD},
    {53, SDL_SCANCODE_SLASH},
    {54, SDL_SCANCODE_RSHIFT},
    {55, SDL_SCANCODE_KP_MULTIPLY},
    {56, SDL_SCANCODE_LALT},
    {57, SDL_SCANCODE_SPACE},
    {58, SDL_SCANCODE_CAPSLOCK},
    {59, SDL_SCANCODE_F1},
    {60, SDL_SCANCODE_F2},
    {61, SDL_SCANCODE_F3},
    {62, SDL_SCANCODE_F4},
    {63, SDL_SCANCODE_F5},
    {64, SDL_SCANCODE_F6},
    {65, SDL_SCANCODE_F7},
    {66, SDL_SCANCODE_F8},
    {67, SDL_SCANCODE_F9},
    {68, SDL_SCANCODE_F10},
    {69, SDL_SCANCODE_NUMLOCKCLEAR},
    {70, SDL_SCANCODE_SCROLLLOCK},
    {71, SDL_SCANCODE_KP_7},
    {72, SDL_SCANCODE_KP_8},
    {73, SDL_SCANCODE_KP_9},
    {74, SDL_SCANCODE_KP_MINUS},
    {75, SDL_SCANCODE_KP_4},
    {76, SDL_SCANCODE_KP_5},
    {77, SDL_SCANCODE_KP_6},
    {78, SDL_SCANCODE_KP_PLUS},
    {79, SDL_SCANCODE_KP_1},
    {80, SDL_SCANCODE_KP_2},
    {81, SDL_SCANCODE_KP_3},
    {82, SDL_SCANCODE_KP_0},
    {83, SDL_SCANCODE_KP_PERIOD},
    {86, SDL_SCANCODE_NONUSBACKSLASH},
    {87, SDL_SCANCODE_F11},
    {88, SDL_SCANCODE_F12},
    {100, SDL_SCANCODE_F13},
    {101, SDL_SCANCODE_F14},
    {102, SDL_SCANCODE_F15},
    {112, SDL_SCANCODE_INTERNATIONAL2},
    {115, SDL_SCANCODE_INTERNATIONAL1},
    {121, SDL_SCANCODE_INTERNATIONAL4},
    {123, SDL_SCANCODE_INTERNATIONAL5},
    {125, SDL_SCANCODE_INTERNATIONAL3},
    {141, SDL_SCANCODE_KP_EQUALS},
    {156, SDL_SCANCODE_KP_ENTER},
    {157, SDL_SCANCODE_RCTRL},
    {179, SDL_SCANCODE_KP_COMMA},
    {181, SDL_SCANCODE_KP_DIVIDE},
    {183, SDL_SCANCODE_PRINTSCREEN},
    {184, SDL_SCANCODE_RALT},
    {197, SDL_SCANCODE_PAUSE},
    {199, SDL_SCANCODE_HOME},
    {200, SDL_SCANCODE_UP},
    {201, SDL_SCANCODE_PAGEUP},
    {203, SDL_SCANCODE_LEFT},
    {205, SDL_SCANCODE_RIGHT},
    {207, SDL_SCANCODE_END},
    {208, SDL_SCANCODE_DOWN},
    {209, SDL_SCANCODE_PAGEDOWN},
    {210, SDL_SCANCODE_INSERT},
    {211, SDL_SCANCODE_DELETE},
    {219, SDL_SCANCODE_LGUI},
    {220, SDL_SCANCODE_RGUI},
    {221, SDL_SCANCODE_APPLICATION},
};

struct KeyTables {
  SDL_Scancode toSdl[kScanCodeCount] = {};
  uint8_t fromSdl[SDL_NUM_SCANCODES] = {};
  constexpr KeyTables() {
    for (const KeyEntry& entry : kKeyTable) {
      toSdl[entry.scanCode] = entry.sdl;
      fromSdl[entry.sdl] = static_cast<uint8_t>(entry.scanCode);
    }
  }
};

constexpr KeyTables kKeys;

bool validScanCode(int scanCode) { return scanCode >= 0 && scanCode < kScanCodeCount; }

// The SDL window behind one of the runtime's windows, found by its X11 id; with a driver that
// has none, the window under the pointer.
SDL_Window* sdlWindowOf(Window* window) {
  uint64_t native = nativeWindowId(window);
  if (native != 0) {
    for (Uint32 id = 1; id < 256; ++id) {
      SDL_Window* candidate = SDL_GetWindowFromID(id);
      if (candidate == nullptr) continue;
      SDL_SysWMinfo info;
      SDL_VERSION(&info.version);
      if (SDL_GetWindowWMInfo(candidate, &info) != SDL_TRUE) continue;
#if defined(SDL_VIDEO_DRIVER_X11)
      if (info.subsystem == SDL_SYSWM_X11 &&
          static_cast<uint64_t>(info.info.x11.window) == native) {
        return candidate;
      }
#endif
    }
  }
  return SDL_GetMouseFocus();
}

}  // namespace

bool startInputDevices() {
  startWatchingInput();
  startJoysticks();
  bool keyboard = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  if (keyboard) SDL_StartTextInput();
  return keyboard;
}

void stopInputDevices() {
  stopJoysticks();
  stopWatchingInput();
}

int sdlScanCodeFor(int scanCode) {
  return validScanCode(scanCode) ? static_cast<int>(kKeys.toSdl[scanCode]) : 0;
}

int scanCodeForSdl(int sdlScanCode) {
  if (sdlScanCode <= 0 || sdlScanCode >= SDL_NUM_SCANCODES) return 0;
  return kKeys.fromSdl[sdlScanCode];
}

int unshiftedCharacter(int scanCode) {
  if (!validScanCode(scanCode) || kKeys.toSdl[scanCode] == SDL_SCANCODE_UNKNOWN) return 0;
  SDL_Keycode key = SDL_GetKeyFromScancode(kKeys.toSdl[scanCode]);
  return (key > 0 && key < 128) ? static_cast<int>(key) : 0;
}

namespace {

void askPointerPosition(Window* window, int* x, int* y) {
  *x = 0;
  *y = 0;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
#if defined(SDL_VIDEO_DRIVER_X11)
  // SDL only follows the pointer inside its windows and keeps the last position there, so the
  // X server is asked where the pointer is relative to the window (its global position minus
  // the window's). SDL_GetGlobalMouseState is no help: under X11 it answers a stale position.
  SDL_Window* sdl = windowExists(window) ? sdlWindowOf(window) : nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (sdl != nullptr && SDL_GetWindowWMInfo(sdl, &info) == SDL_TRUE &&
      info.subsystem == SDL_SYSWM_X11) {
    ::Window root = 0;
    ::Window child = 0;
    int rootX = 0;
    int rootY = 0;
    unsigned int buttons = 0;
    if (XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &rootX, &rootY, x,
                      y, &buttons) == True) {
      return;
    }
  }
#else
  (void)window;
#endif
  SDL_GetMouseState(x, y);
}

}  // namespace

void pointerPosition(Window* window, int* x, int* y) {
  countInputRead();
  if (replayedPointer(x, y)) return;
  askPointerPosition(window, x, y);
  // Kept within what a recording can hold, so that a replay answers the same.
  *x = std::clamp(*x, -kMostPointerMagnitude, kMostPointerMagnitude);
  *y = std::clamp(*y, -kMostPointerMagnitude, kMostPointerMagnitude);
  notePointer(*x, *y);
}

bool capturePointer(bool captured) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  return SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE) == 0;
}

void movePointer(Window* window, int x, int y) {
  if (!windowExists(window)) return;
  SDL_Window* sdl = sdlWindowOf(window);
  if (sdl != nullptr) SDL_WarpMouseInWindow(sdl, x, y);
}

}  // namespace kestrum::platform

// The game's commands for the program as a whole: its entry with its start-up settings and
// its command line, frame presentation and the timers, the viewport, the fade-in of a
// background, the end, the waits and text entry, debug output, other programs, the file
// dialogs and library calls by name. Numbers are truncated toward zero.
#pragma once

#include "core/basic_string.h"

namespace kestrum {

namespace platform {
struct Window;
}

// --- Entry and end -------------------------------------------------------------------------

using GameMain = void (*)();

// The game's start-up settings; the defaults are a 1024 x 768 window at 60 frames per
// second, no debug run, the mouse left to the system pointer, F12 for screenshots.
struct ProgramSettings {
  int screenWidth = 1024;
  int screenHeight = 768;
  bool fullScreen = false;
  int framesPerSecond = 60;
  // A debug run writes the error report at the end and never pauses when the window loses
  // the focus, so that a debugger can take it.
  bool debugRun = false;
  // Captures the pointer for relative motion instead of the free system pointer.
  bool directMouse = false;
  // The game reads F12 itself: the key then saves no screenshot.
  bool readsF12 = false;
};

// Writes the settings, starts the runtime, runs gameMain once and stops. Never returns: every
// end goes through programStop.
[[noreturn]] int programEntry(int argc, char** argv, const char* title, GameMain gameMain,
                              const ProgramSettings& settings = ProgramSettings{});

// The command line as a graphical program receives it: the arguments after the program name,
// joined by single blanks, an argument holding a blank (or empty) in double quotes.
BasicString getCommandLine();

// Ends the process after the orderly clean-up. Never returns.
[[noreturn]] void programStop();
// The game's end command: a plain end (code 0), then the stop.
[[noreturn]] void endProgram();

// --- Frames and time -----------------------------------------------------------------------

// Shows the frame drawn so far and waits for the next slot. Holds while the window is
// inactive. Ends the program on Escape (while the Escape switch is on) and left Alt + F4, and
// when the window is closed.
void presentFrame();
// Milliseconds since the presentation before the latest one; 1.0 instead of 0 or less.
double getFrameTime();
// Milliseconds since the end of start-up.
double getRunTime();
// Where 2D drawing goes: x, y from the screen's top-left, a width or height of 0 or less the
// whole screen size. Finishes an open shadow pass first.
void setViewport(double x, double y, double width, double height);
// Clears the screen and fades the picture in from black over 1.5 s; it then becomes the
// persistent background. Returns the result of that final load.
double fadeInBackgroundImage(const BasicString& path);

// --- Waits and text entry ------------------------------------------------------------------

// escapeEnds = 1 when flag is non-zero (NaN included), else 0.
void setEscapeEnds(double flag);
platform::Window* getWindowHandle();
// Returns as soon as a key is down, the mouse report changed or a joystick is active, or
// after 8 passes of about 5 ms.
void waitForAnyInput();
// Waits for a key that types a character.
void waitForKey();
// Waits for a held button to be released, then for a new click.
void waitForMouse();
// 1 when the two boxes overlap or touch (negative sizes allowed), else 0.
double boxesOverlap(double x1, double y1, double w1, double h1, double x2, double y2, double w2,
                    double h2);
// Edits text in place at (x, y) in the current font until Enter.
void inputText(BasicString& text, double x, double y);
// An entry starting empty, read as a number.
void inputNumber(double& variable, double x, double y);

// --- Debug output --------------------------------------------------------------------------

// "TX" + text to an attached debugger; nothing without one.
void debugPrint(const BasicString& text);
// "BP" + the number (truncated to 32 bits) in lower-case hexadecimal to an attached debugger.
void debugBreak(double number);

// --- Other programs, dialogs, libraries ----------------------------------------------------

// 1 when the program was started, else 0. exitCode is set to 0 first; with wait non-zero the
// call blocks (without pumping the window) until the program ends and stores its exit code.
// show has no meaning here: programs open their windows as they choose.
double runProcess(const BasicString& commandLine, double wait, double show, double& exitCode);
// The system's open (open non-zero) or save dialog with a filter such as
// "Images|*.png;*.bmp|All|*.*": the chosen file with every backslash turned into a slash, or
// "NO_FILE".
BasicString fileDialog(double open, const BasicString& filter);
// Sets entryPoint to the address that libraryName exports under functionName, or to null.
// libraryName is rewritten in lower case (ASCII letters only) and that text is the cache key.
// A library that cannot be loaded is not remembered; in a debug run its failure is sent as
// "Failed to load: " + name on the debug channel.
void getLibraryFunction(BasicString& libraryName, const BasicString& functionName,
                        void*& entryPoint);

}  // namespace kestrum

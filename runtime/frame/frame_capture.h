// Frame capture and the screenshot key. KESTRUM_CAPTURE names a folder (made when missing) that
// receives every presented frame, or every Nth with KESTRUM_CAPTURE_EVERY=N, as
// frame-NNNNNN.png: the frame's number, the same number that recorded input is stamped with, so
// a replay with a capture is a film of the run that another run can be compared with byte for
// byte. F12 saves the frame being presented as screenshot-<n>.png beside the program (the first
// number not yet taken; nothing is ever overwritten), unless the game reads F12 itself. Both
// are read from the back buffer just before the swap: exactly the picture the swap shows.
// Needs: the renderer's screen size, GL read-back, the capture PNG encoder, platform files.
#pragma once

#include <string>

namespace kestrum {

class OpenGLVarizevu;

// The key that asks for a screenshot: F12's scan code.
inline constexpr int kScreenshotKey = 88;

// Start-up, before the working folder changes: reads KESTRUM_CAPTURE and
// KESTRUM_CAPTURE_EVERY (telling on standard error what cannot be used); screenshots go to
// programFolder.
void startFrameCapture(const std::string& programFolder);
// Program entry: a game that reads F12 itself takes no screenshots with it.
void setGameReadsScreenshotKey(bool reads);
// Frame presentation, after the input poll: F12's state; a new press asks for a screenshot of
// the frame being presented.
void noteScreenshotKey(bool down);
// swapAndWait, before the swap: writes the frame when the capture wants it, and the screenshot
// when one was asked for.
void captureBeforeSwap(OpenGLVarizevu& renderer);

}  // namespace kestrum

// The game's commands for the screen: its mode and size, and the frame rate. Numbers are
// truncated toward zero.
// Needs: nothing but the renderer behind them.
#pragma once

namespace kestrum {

// Non-zero width and height replace the stored ones; then full screen (fullScreen non-zero)
// or windowed. 1, or 0 when no full-screen mode could be set (the window stays windowed).
double setScreen(double width, double height, double fullScreen);
// 1 in full screen, else 0.
double isFullScreen();
void getScreenSize(double& width, double& height);
// Frames per second for the frame limiter; 0 or less runs at a 2 ms interval.
void setFrameRate(double framesPerSecond);

}  // namespace kestrum

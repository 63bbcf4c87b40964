// Drawing a movie's current picture into the back buffer: black around it, the picture in its
// fitted rectangle. Where mpv's GL renderer can serve (OpenGL 2.1 with framebuffer objects), it
// draws into a texture of the rectangle's size that is then copied into place, so the picture
// lands exactly where the fit says; elsewhere mpv draws into memory in software and the pixels
// are written into place.
// Surprising: all of it runs inside the renderer's state guard, and the guard alone is not
// enough: the game's depth test, stencil, scissor, alpha test, culling, texturing and blending
// stay in force for foreign drawing (with the depth test on the movie comes out black), so they
// are switched off for it; and mpv leaves its own program, framebuffer and buffers bound,
// which the attribute stacks do not cover, so those are bound back to 0. mpv's renderer makes
// GL calls of its own when it is set up and freed too, so those run in the same scope.
// Needs: the renderer (state guard, GL entry points), the platform media player, GL.
#pragma once

#include <cstdint>
#include <memory>

#include "movie/movie_fit.h"
#include "platform/gl.h"
#include "platform/media_player.h"
#include "renderer/texture_binding.h"

namespace kestrum {

// The drawing state of one shown movie: where its picture goes and what it is drawn through.
struct MoviePicture {
  int clientWidth = 0;
  int clientHeight = 0;
  MovieRect rect;
  // The GL way: a framebuffer with a texture of the rectangle's size.
  GLuint framebuffer = 0;
  GLuint texture = 0;
  int textureWidth = 0;
  int textureHeight = 0;
  // The software way: the picture's pixels, 64-byte aligned rows.
  std::unique_ptr<uint8_t[]> memory;
  uint8_t* pixels = nullptr;
  size_t stride = 0;
  int pixelsWidth = 0;
  int pixelsHeight = 0;
};

// A scope for GL calls that are not the runtime's (mpv's): the renderer's state guard, the
// state made neutral on entry, and what mpv leaves bound set back to 0 before the guard
// restores the rest.
class ForeignGLScope {
 public:
  explicit ForeignGLScope(OpenGLVarizevu& renderer);
  ~ForeignGLScope();
  ForeignGLScope(const ForeignGLScope&) = delete;
  ForeignGLScope& operator=(const ForeignGLScope&) = delete;

 private:
  GLStateGuard guard_;
};

// How the current GL context can show movies: through mpv's GL renderer when it has OpenGL 2.1
// and framebuffer objects with blitting, else in software.
platform::MediaPicture pictureWayForContext();

// Draws the player's current picture for a client area of clientWidth x clientHeight; false
// (nothing to present) while the movie has no picture size yet, has no picture at all, or the
// player could not render it.
bool drawMoviePicture(OpenGLVarizevu& renderer, platform::MediaPlayer* player,
                      MoviePicture& picture, int clientWidth, int clientHeight);

// Puts the drawn picture on the screen. Unlike a game's frame, the new back buffer is not
// cleared: the next picture covers all of it.
void presentMoviePicture(OpenGLVarizevu& renderer);
// After the last picture: the back buffer cleared as every game frame starts.
void leaveMoviePictures();

// Deletes the picture's GL objects (the context must be current) and its memory.
void releaseMoviePicture(MoviePicture& picture);

}  // namespace kestrum

// The one header a Kestrum game program includes: every runtime operation it may call, in
// namespace kestrum. Numbers are doubles, texts BasicString, arrays BasicArray.
#pragma once

// --- Core values: text, number text, arrays, math and random numbers -----------------------
#include "core/basic_array.h"
#include "core/basic_string.h"
#include "core/math_functions.h"
#include "core/number_text.h"
#include "core/random_numbers.h"
#include "core/runtime_error.h"
#include "core/string_functions.h"

// --- The program: entry, frames, end, errors, waits, debug output, processes, dialogs ------
#include "engine/engine_commands.h"
#include "frame/frame_commands.h"

// --- The screen: mode, size, frame rate ----------------------------------------------------
#include "renderer/renderer_commands.h"

// --- 2D drawing: sprites, primitives, bitmap fonts, background images ----------------------
#include "gfx2d/gfx2d_commands.h"

// --- 3D: the scene, the camera, the transform stack, 3D text, shader programs -------------
#include "gfx3d/gfx3d_commands.h"

// --- 3D models: loading, building in code, saving, triangles ------------------------------
#include "models/models_commands.h"

// --- Input: keyboard, mouse, joysticks -----------------------------------------------------
#include "input/input_commands.h"

// --- Sound: the sound slots ----------------------------------------------------------------
#include "sound/sound_commands.h"

// --- Movies and background media -----------------------------------------------------------
#include "movie/movie_commands.h"

// --- Files: channels, the line-numbered file, whole files, directories, key-value files ----
#include "files/files_commands.h"

// --- Networking: the lobby and its messages, and HTTP downloads ----------------------------
#include "net/net_commands.h"

// --- Path finding --------------------------------------------------------------------------
#include "path/path_commands.h"

// The one header a Kestrum game program includes: every runtime operation it may call, in
// namespace kestrum. Numbers are doubles, texts BasicString, arrays BasicArray.
#pragma once

// Core values: text, number text, arrays, math and random numbers.
#include "core/basic_array.h"
#include "core/basic_string.h"
#include "core/math_functions.h"
#include "core/number_text.h"
#include "core/random_numbers.h"
#include "core/string_functions.h"

// The frame: entry and start-up, frame presentation and timing, the stop, errors and debug
// output, waits, text entry, processes and file dialogs; the renderer's screen modes and clock.
#include "frame/debug_output.h"
#include "frame/file_dialog.h"
#include "frame/frame_presentation.h"
#include "frame/processes.h"
#include "frame/program_entry.h"
#include "frame/program_stop.h"
#include "frame/text_entry.h"
#include "frame/waits.h"
#include "gfx2d/opengl_varizevu.h"

// 2D drawing: sprites, primitives, bitmap fonts, background images.
#include "gfx2d/backgrounds.h"
#include "gfx2d/bitmap_font.h"
#include "gfx2d/primitives.h"
#include "gfx2d/sprite_slots.h"

// Input: keyboard, mouse, joysticks.
#include "input/input_commands.h"

// Files: channels, the line-numbered file, whole files, directory listings, key-value files,
// the media archive; library calls by name.
#include "files/directory_listing.h"
#include "files/file_channels.h"
#include "files/key_value_store.h"
#include "files/line_file.h"
#include "files/media_resolver.h"
#include "files/whole_files.h"
#include "frame/library_calls.h"

// Networking: the lobby and its messages, and HTTP downloads.
#include "net/http_fetch.h"
#include "net/net_commands.h"

// Path finding.
#include "path/find_path.h"

// The one header a Kestrum game program includes: every runtime operation it may call, in
// namespace kestrum. Numbers are doubles, texts BasicString, arrays BasicArray.
#pragma once

#include "core/basic_string.h"
#include "frame/program_stop.h"

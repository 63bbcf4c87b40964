// The text model file, read into an imported model. The text is a sequence of tokens separated
// by spaces, tabs, carriage returns and line feeds; "#" starts a comment that runs to the end of
// its line. In order:
//   DDDA                      the first token, exactly
//   version                   refused above 1.1; from 1.1 on, vertices carry normals
//   texCount, then texCount pairs u v
//   faceCount, then per face: red green blue (each 0 .. 255), cornerCount, then cornerCount
//     pairs: vertex index, texture coordinate index
//   frameCount, then per frame: vertexCount, then per vertex x y z (and nx ny nz from 1.1 on)
// Numbers are read as textToNumber reads them (sign, digits, point, exponent; no number gives
// 0) and rounded to float. Counts and indices are those floats truncated toward zero; a count
// below 0, or beyond the 32-bit range, means no entries. The top-level counts and the version
// may be missing at the end of the text (they read 0); inside a counted list every token must be
// there.
// Refused: a token of more than 1023 characters, a count or index that is not a finite number,
// a face colour outside 0 .. 255, a corner whose vertex is missing in some frame, a corner whose
// texture coordinate is missing (when the file has any), a texture coordinate, position or
// normal that is not finite, and a text that would pack into more than four records per byte of
// text (faces are shared by every frame, so a short text could otherwise ask for gigabytes). Needs:
// number text (the number reading), imported models.
#pragma once

#include <cstddef>

#include "models/imported_model.h"

namespace kestrum {

inline constexpr size_t kLongestDddaToken = 1023;

enum class DddaRead {
  ok,
  notDdda,         // the first token is not DDDA
  versionTooHigh,  // a version above 1.1
  malformed,       // anything else the reader refuses
};

// Reads the text into model (emptied first). On any result but ok, model is left empty.
DddaRead readDddaBytes(ImportedModel& model, const char* text, size_t size);

// The number a token reads as: the same value as textToNumber gives for it.
double dddaNumber(const char* token, size_t length);

}  // namespace kestrum

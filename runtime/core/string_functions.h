// The dialect's text functions on single strings (length, search, substring, replace, case,
// character codes) and the comparisons between two texts.
// Needs: BasicString, number text (for numberTextLength). Texts are bytes: no character-set
// conversion anywhere, case mapping touches A-Z and a-z only. Number arguments arrive as doubles
// and are truncated toward zero.
#pragma once

#include "core/basic_string.h"

namespace kestrum {

// The dialect's =, <>, <, >, <=, >= between two texts: byte order like strcmp, 1.0 when the
// relation holds, else 0.0. Two BasicStrings are equal only with equal length fields as well.
// The text/number forms of these names are in number_text.h.
double compareEqual(const char* a, const char* b);
double compareEqual(const char* a, const BasicString& b);
double compareEqual(const BasicString& a, const char* b);
double compareEqual(const BasicString& a, const BasicString& b);
double compareNotEqual(const char* a, const char* b);
double compareNotEqual(const char* a, const BasicString& b);
double compareNotEqual(const BasicString& a, const char* b);
double compareNotEqual(const BasicString& a, const BasicString& b);
double compareLess(const char* a, const char* b);
double compareLess(const char* a, const BasicString& b);
double compareLess(const BasicString& a, const char* b);
double compareLess(const BasicString& a, const BasicString& b);
double compareGreater(const char* a, const char* b);
double compareGreater(const char* a, const BasicString& b);
double compareGreater(const BasicString& a, const char* b);
double compareGreater(const BasicString& a, const BasicString& b);
double compareLessEqual(const char* a, const char* b);
double compareLessEqual(const char* a, const BasicString& b);
double compareLessEqual(const BasicString& a, const char* b);
double compareLessEqual(const BasicString& a, const BasicString& b);
double compareGreaterEqual(const char* a, const char* b);
double compareGreaterEqual(const char* a, const BasicString& b);
double compareGreaterEqual(const BasicString& a, const char* b);
double compareGreaterEqual(const BasicString& a, const BasicString& b);

// The raw three-way strcmp result (negative, 0, positive), for the runtime's own use.
int compareText(const BasicString& a, const char* b);

double stringLength(const BasicString& s);
// The length of the number's text form ("3" for 3.0, "0.5" for 0.5).
double numberTextLength(double value);

// Byte offset of the first occurrence of needle, -1 when there is none; an empty needle is
// found at 0.
double findText(const char* haystack, const char* needle);
double findText(const char* haystack, const BasicString& needle);
double findText(const BasicString& haystack, const char* needle);
double findText(const BasicString& haystack, const BasicString& needle);

// count bytes from start; cut at the end of s; empty for a start outside s or count <= 0.
BasicString substring(const BasicString& s, double start, double count);
// Every occurrence of search, left to right, replaced; replaced text is not searched again.
// An empty search leaves the text as it is. s itself is not changed.
BasicString replaceAll(const BasicString& s, const BasicString& search,
                       const BasicString& replacement);
BasicString toLowerCase(const BasicString& s);
BasicString toUpperCase(const BasicString& s);

// The first byte as a signed 8-bit number (-128..127); 0 for the empty string.
double charCode(const BasicString& s);
// One character: the code truncated to 16 bits, modulo 256; a 0 byte gives the empty string.
BasicString charFromCode(double code);
// The byte at position as a signed 8-bit number; 0 for a position outside the text.
double charAt(const BasicString& s, double position);
// Overwrites the byte at position with the code's low 8 bits; length is kept. Positions outside
// the text are ignored, so neither the terminator nor the shared empty buffer is ever written.
void setCharAt(BasicString& s, double position, double code);
// Ends the text at position; positions outside the text leave it unchanged.
void truncateAt(BasicString& s, double position);
// Every backslash becomes a slash, in s itself; returns the length.
double slashPath(BasicString& s);
// Two characters per byte, high nibble first, from "0123456789ABCDEF".
BasicString hexText(const void* bytes, double count);

}  // namespace kestrum

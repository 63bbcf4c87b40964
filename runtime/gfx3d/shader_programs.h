// Shader programs: the engine's table of 255 GPU programs, each built from a vertex and a
// fragment source file through the ARB shader-object entry points, selected for the drawing
// that follows (or none, for the fixed-function pipeline) and fed float uniforms by name.
// Compile and link logs go to the debug channel in a debug run, else to the error log.
//
// Surprising: a program whose link failed keeps its objects in the table, but selecting it
// selects no program, so drawing never runs half of an old program and half of nothing.
// Needs: the renderer's GL entry points, the media resolver and platform file access, the
// debug channel and error log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrum {

class Varizevu3D;

inline constexpr int kShaderCount = 255;
// A shader source is text a person wrote: anything larger is not one.
inline constexpr size_t kShaderFileLimit = 1 << 20;

struct ShaderEntry {
  uint32_t program;  // 0 = none
  uint32_t vertexShader;
  uint32_t fragmentShader;
  uint8_t linked;  // 1 once the program linked; selecting the entry selects program 0 otherwise
};

using ShaderLog = void (*)(const char* text);

// The runtime's shader log: with the debug mode on, the text and "\n" to the debug channel;
// otherwise a line in the error log (a null text as "null").
void logShaderMessage(const char* text);

// Reads a shader source file named by the game (through the media resolver) whole. False when
// it cannot be opened or read, or is larger than kShaderFileLimit.
bool readShaderSource(const char* name, std::string& text);

// Builds entry index from the two files (an empty or null name leaves that shader out): 1 when
// a program linked, else 0. Index outside 0 .. 254 answers 0 and touches nothing; without shader
// support the log gets "No OpenGL 2.0 Shader Support" the first time only.
int createShader(Varizevu3D& engine3D, int index, const char* vertexFile, const char* fragmentFile,
                 ShaderLog log);
// Selects entry index for the drawing that follows; outside 0 .. 254, or an entry that did not
// link, selects the fixed-function pipeline.
void useShader(Varizevu3D& engine3D, int index);
// Sets the float uniform name of the selected program; nothing without one.
void setShaderFloat(Varizevu3D& engine3D, const char* name, float value);
// Deletes every entry's objects (while the delete entry point exists) and zeroes the table.
void releaseShaders(Varizevu3D& engine3D);

}  // namespace kestrum

// The multi-part description: a key-value file whose first four bytes are ";DDW", naming the
// texture images and the model files of a slot's parts. Section "textures": key "count" and keys
// 1 .. count, each an image file; section "objects": key "count" and keys 1 .. count, each a
// model file, with keys such as 1ta and 1tb giving part 1 its textures for texture units 0 and
// 1 (1 = the first texture). File names are relative to the description's folder and pass the
// media resolver, so a description packed in the media archive finds its files there too.
// Settled here, where the file format leaves it open:
// - A count beyond the entries of its section counts only as many (a key for each is needed).
// - A texture index of 0 and one of 1 both name the first texture; an index that names no
//   texture of the table, and a missing "tb" key, mean no texture (-1). A missing "ta" key names
//   the first texture, as it always has.
// - Textures are read with the sprites' key colour (0x8000FF) made transparent; a name that the
//   media resolver cannot find never reaches the image reader, its texture stays 0.
// - Loading a description always succeeds: a part whose file is missing or refused stays empty
//   and is skipped by drawing.
// Needs: the key-value parser, number text, the media resolver, the slots, the mesh loader,
// decoding, the GL door.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrum {

inline constexpr char kDescriptionMark[] = ";DDW";

struct DescribedPart {
  std::string file;       // folder + the part's file name; empty when its key is missing
  int32_t textureA = -1;  // into ModelDescription::textures; -1 = no texture
  int32_t textureB = -1;
};

struct ModelDescription {
  std::vector<std::string> textures;  // folder + image name; empty when its key is missing
  std::vector<DescribedPart> parts;
};

// The folder of a path: up to and including its last slash or backslash; empty without one.
std::string descriptionFolder(const char* path);

// The description in a key-value text, its names prefixed with folder.
ModelDescription parseModelDescription(const char* text, size_t size, const std::string& folder);

// Loads the description (the file's text, read from path) into slot, which the caller has
// cleared: loaded and multiPart become 1, every texture is made through the GL door, every part
// is loaded, built and bounded.
void loadDescription(int32_t slot, const char* path, const char* text, size_t size);

}  // namespace kestrum

// Media resolvers: turn the name of a media or data file into a path a loader can open, either
// the file on disk or a temporary file unpacked from a packed media archive (media_archive.h).
// Two resolvers live for the whole run: the movie resolver, used only by movie playback, and the
// general resolver, used by every other loader. Each keeps its last temporary file until its
// next resolution or its reset, so a movie's file survives while other media are resolved.
// Needs: the archive reader (media_archive.h), platform file access and the temporary folder.
#pragma once

#include <string>

#include "core/basic_string.h"

namespace kestrum {

class MediaResolver {
 public:
  // 1 while the archive may be consulted; 0 once it was found missing or foreign, until reset.
  unsigned char enabled = 1;
  // The archive file (a game name: backslashes and any case are accepted); empty for none.
  std::string archivePath;
  // The temporary file this resolver unpacked last; empty when none.
  std::string lastTemp;
};

// Life of a resolver: created enabled with empty paths; reset deletes its last temporary file,
// empties both paths and enables it again; free resets it, then releases it (null is ignored).
MediaResolver* createMediaResolver();
void resetMediaResolver(MediaResolver& resolver);
void freeMediaResolver(MediaResolver* resolver);

// The general and the movie resolver: those of EngineState once start-up has made them, else
// resolvers of this file that live for the whole process (so loaders work before start-up and
// in tests).
MediaResolver& generalMediaResolver();
MediaResolver& movieMediaResolver();

// Resolves name: 1 when outPath now names a readable file, 0 otherwise.
// - The resolver's previous temporary file is deleted first.
// - A null or empty name empties outPath and gives 0.
// - A file on disk (looked up as a game name) wins: outPath is that path.
// - Otherwise the archive's directory is searched for the first entry whose name equals the tail
//   of name without regard to case; it is unpacked into a temporary file whose path is returned.
// - A missing or foreign archive disables the resolver and leaves outPath untouched; a name not in
//   the archive, or an entry that cannot be read or unpacked whole, empties outPath.
// name may point into outPath.
int resolveMediaFile(MediaResolver& resolver, const char* name, std::string& outPath);
// The same with the game text as both name and outPath: on 0 it is left as it was, or emptied,
// by the rules above.
int resolveMediaFile(MediaResolver& resolver, BasicString& path);
// What a loader opens for a game's media name: the general resolver's path, or on failure
// whatever the resolver left, so that a name that cannot be resolved fails in the reader.
std::string resolvedMediaName(const BasicString& name);

}  // namespace kestrum

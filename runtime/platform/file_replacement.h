// Replacing a file's whole content so that a crash, a kill or a full disk at any moment leaves
// either the old file or the new one, whole: the new content goes to a temporary file in the
// same folder, is flushed to the disk, and is renamed over the old file.
// Two things a player would otherwise lose: a save in a folder the program may not create
// files in (the file itself writable) is written in place instead, without the crash safety,
// rather than not at all (a failed or abandoned replacement puts the old content back); and
// temporary files left by a writer that was killed are removed the next time the same file is
// replaced, so they do not pile up beside the player's files.
// Needs: POSIX files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrum::platform {

// A replacement written in pieces: begin, write as often as needed, then commit. Until the
// commit the old file is untouched (except in place, below); an object destroyed without a
// commit discards its work.
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Starts replacing path (a symbolic link is followed, so the file it leads to is replaced
  // and the link stays). First removes the temporary files of this name that ended writers
  // left, then creates a temporary file ".<name>.<pid>-<n>.tmp" beside the file. When the
  // folder refuses it (no right to create files there) and the file exists and may be read and
  // written, the replacement is made in place, its old content kept in memory to be put back
  // if need be (up to kMostInPlaceBytes). False when neither is possible, or path names a
  // folder.
  bool begin(const char* path);
  // Appends bytes; false once any write failed.
  bool write(const void* bytes, size_t size);
  // Makes what was written the file's content: the old file's permission bits (a new file
  // gets those the process gives any file it creates), a flush to the disk, the rename, and a
  // flush of the folder so that the rename survives a power loss. In place, the file is cut to
  // the length written and flushed. False when any step or an earlier write failed; the
  // replacement is then discarded.
  bool commit();
  // Removes the temporary file; the old file stays as it was. In place, the old content is
  // written back over what was written.
  void discard();

  static constexpr uint64_t kMostInPlaceBytes = uint64_t{256} << 20;

 private:
  int file_ = -1;
  bool inPlace_ = false;
  bool hadFile_ = false;
  bool failed_ = false;
  unsigned oldMode_ = 0;
  uint64_t written_ = 0;
  std::string target_;
  std::string temporary_;
  std::string oldContent_;  // in place only
};

// Writes bytes as the new content of path (creating it when missing), as one FileReplacement.
// False when any step fails; the old file is then untouched (except in place, see above). A
// kill midway can leave a temporary file beside it, never a damaged file.
bool replaceFileContents(const char* path, const void* bytes, size_t size);

}  // namespace kestrum::platform

#pragma once
// Replacing a file as a whole and asking an open file's size: the system calls of the text
// files, behind one small interface that each backend implements.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace vandrel::platform {

struct FileReplaceResult {
  enum class Outcome {
    Replaced,
    CannotCreate, // read-only or not a regular file, or the temporary file could not be made
    CannotWrite,  // writing, flushing or moving the temporary file failed
  };
  Outcome outcome = Outcome::Replaced;
  std::string reason; // the system's words for a failed write
};

// Writes the bytes to a new temporary file named `temporaryPrefix` plus a unique ending (in the
// target's folder, so the move stays on one volume), forces them to the disk and moves the
// temporary file over `target`. An existing target must be a writable regular file; its mode
// is kept where the system has modes. The temporary file is removed when anything fails.
FileReplaceResult ReplaceWholeFile(const std::string& target, const std::string& temporaryPrefix,
                                   std::string_view bytes);

// The size of the open file, nothing when it is not a regular file.
std::optional<std::uint64_t> RegularFileSize(std::FILE* file);

} // namespace vandrel::platform

#pragma once
// Plain single-byte text files: lines in at any line break, lines out with CR LF, and files
// replaced as a whole so a failed write never leaves a half-written file behind.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vandrel {

// A file that could not be created, read or written; the message names the file.
class FileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Splits at CR, LF or CR LF. A break at the very end does not start another line; the empty
// text has no lines.
std::vector<std::string> SplitLines(std::string_view text);
// Every line followed by CR LF; no lines give the empty text.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);

// Writes the bytes to a temporary file beside `path`, then renames it over `path`, so the old
// file stays whole until the new one is complete. A read-only `path` is not replaced. A
// symbolic link is written through: the file it leads to is replaced (the temporary file
// beside that one) and the link stays.
// Throws FileError "Unable to create file \"path\"" when the file cannot be created or is
// read-only, and "Unable to write file \"path\"" when writing or renaming fails.
void ReplaceFile(const std::string& path, std::string_view bytes);

// The file's bytes, or nothing when `path` is not an existing regular file.
// Throws FileError "Unable to open file \"path\"" when it exists but cannot be read, and
// "File \"path\" is larger than N MB and was not read" when it holds more than maxBytes.
std::optional<std::string> ReadRegularFile(const std::string& path,
                                           std::size_t maxBytes = SIZE_MAX);

} // namespace vandrel

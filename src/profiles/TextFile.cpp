#include "profiles/TextFile.h"

#include "platform/FileReplace.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace vandrel {

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string JoinLinesCrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

namespace {

std::string Quoted(const std::string& path) {
  return "\"" + path + "\"";
}

[[noreturn]] void CannotCreate(const std::string& path) {
  throw FileError("Unable to create file " + Quoted(path));
}

[[noreturn]] void CannotWrite(const std::string& path, const std::string& reason) {
  throw FileError("Unable to write file " + Quoted(path) + ": " + reason);
}

// Where a write to `path` lands: a symbolic link is followed to the file it leads to (which
// need not exist yet), so the link stays a link. Nothing for a loop of links.
std::optional<std::filesystem::path> WriteTarget(const std::string& path) {
  namespace fs = std::filesystem;
  constexpr int MaxLinks = 40; // as the kernel allows
  fs::path target = path;
  for (int links = 0; links <= MaxLinks; ++links) {
    std::error_code error;
    if (!fs::is_symlink(target, error)) return target;
    const fs::path next = fs::read_symlink(target, error);
    if (error) return target; // the write fails on it with its own message
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return std::nullopt;
}

} // namespace

void ReplaceFile(const std::string& path, std::string_view bytes) {
  const std::optional<std::filesystem::path> target = WriteTarget(path);
  if (!target) CannotCreate(path);
  // Beside the target, so the move stays within one file system.
  std::string temporaryName = ".";
  temporaryName += target->filename().string();
  temporaryName += '.';
  const platform::FileReplaceResult result = platform::ReplaceWholeFile(
      target->string(), (target->parent_path() / temporaryName).string(), bytes);
  switch (result.outcome) {
  case platform::FileReplaceResult::Outcome::Replaced:
    return;
  case platform::FileReplaceResult::Outcome::CannotCreate:
    CannotCreate(path);
  case platform::FileReplaceResult::Outcome::CannotWrite:
    CannotWrite(path, result.reason);
  }
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  std::error_code missing;
  if (!std::filesystem::is_regular_file(path, missing)) return std::nullopt;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw FileError("Unable to open file " + Quoted(path));
  const auto tooLarge = [&] {
    std::fclose(file);
    throw FileError("File " + Quoted(path) + " is larger than " +
                    std::to_string(maxBytes / (1024 * 1024)) + " MB and was not read");
  };
  // The size of the file that was opened, not of whatever the name showed a moment before.
  const std::optional<std::uint64_t> size = platform::RegularFileSize(file);
  if (!size) {
    std::fclose(file);
    throw FileError("Unable to open file " + Quoted(path));
  }
  if (*size > maxBytes) tooLarge();
  // Read straight into a string of the file's size; a file that grew meanwhile in pieces,
  // within the limit.
  std::string bytes(static_cast<std::size_t>(*size), '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  char piece[8192];
  std::size_t n = 0;
  while (std::ferror(file) == 0 && (n = std::fread(piece, 1, sizeof piece, file)) > 0) {
    if (n > maxBytes - bytes.size()) tooLarge();
    bytes.append(piece, n);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) throw FileError("Unable to open file " + Quoted(path));
  return bytes;
}

} // namespace vandrel

#include "ui/TextFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#ifdef _WIN32
#include <fstream>
#include <io.h>
#include <random>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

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

[[noreturn]] void CannotWrite(const std::string& path, int error) {
  throw FileError("Unable to write file " + Quoted(path) + ": " + std::strerror(error));
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where a write to `path` lands: a symbolic link is followed to the file it leads to (which
// need not exist yet), so the link stays a link. Nothing for a loop of links.
std::optional<std::string> WriteTarget(const std::string& path) {
  namespace fs = std::filesystem;
  constexpr int MaxLinks = 40; // as the kernel allows
  fs::path target = path;
  for (int links = 0; links <= MaxLinks; ++links) {
    std::error_code error;
    if (!fs::is_symlink(target, error)) return target.string();
    const fs::path next = fs::read_symlink(target, error);
    if (error) return target.string(); // the write fails on it with its own message
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return std::nullopt;
}

#ifdef _WIN32

bool IsReadOnly(const std::string& path, const struct stat& info) {
  return (info.st_mode & S_IWRITE) == 0 || ::_access(path.c_str(), 2) != 0;
}

#else

// Even root keeps a file whose write bits are all cleared: the user marked it read-only.
bool IsReadOnly(const std::string& path, const struct stat& info) {
  constexpr mode_t anyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
  return (info.st_mode & anyWrite) == 0 || ::access(path.c_str(), W_OK) != 0;
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

bool WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

#endif

} // namespace

#ifdef _WIN32

void ReplaceFile(const std::string& path, std::string_view bytes) {
  const std::optional<std::string> target = WriteTarget(path);
  if (!target) CannotCreate(path);
  struct stat old {};
  const bool exists = ::stat(target->c_str(), &old) == 0;
  if (exists && ((old.st_mode & S_IFREG) == 0 || IsReadOnly(*target, old))) CannotCreate(path);
  const std::string temporary =
      FolderOf(*target) + "." + NameOf(*target) + "." + std::to_string(std::random_device{}());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) CannotCreate(path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::remove(temporary.c_str());
      CannotWrite(path, EIO);
    }
  }
  std::error_code failed;
  std::filesystem::rename(temporary, *target, failed);
  if (failed) {
    std::remove(temporary.c_str());
    CannotWrite(path, EIO);
  }
}

#else

void ReplaceFile(const std::string& path, std::string_view bytes) {
  const std::optional<std::string> target = WriteTarget(path);
  if (!target) CannotCreate(path);
  struct stat old {};
  const bool exists = ::stat(target->c_str(), &old) == 0;
  if (exists && (!S_ISREG(old.st_mode) || IsReadOnly(*target, old))) CannotCreate(path);

  // Beside the target, so the rename stays within one file system.
  std::string temporary = FolderOf(*target) + "." + NameOf(*target) + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) CannotCreate(path);

  int error = 0;
  // mkstemp makes the file private; give it the old file's mode, or the usual one.
  ::fchmod(fd, exists ? (old.st_mode & 07777) : (0666 & ~CurrentUmask()));
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target->c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    CannotWrite(path, error);
  }
}

#endif

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw FileError("Unable to open file " + Quoted(path));
  const auto tooLarge = [&] {
    std::fclose(file);
    throw FileError("File " + Quoted(path) + " is larger than " +
                    std::to_string(maxBytes / (1024 * 1024)) + " MB and was not read");
  };
  // The size of the file that was opened, not of whatever the name showed a moment before.
  if (::fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fclose(file);
    throw FileError("Unable to open file " + Quoted(path));
  }
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes) tooLarge();
  // Read straight into a string of the file's size; a file that grew meanwhile in pieces,
  // within the limit.
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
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

/*
 * Replaces a file by writing the new bytes to a temporary one and renaming it over the target, so
 * whoever opens the target finds the old content or the new, not a part of it. The order is write,
 * fsync, close, rename; an error in one of them leaves the target's content as it was and removes
 * the temporary file.
 */
#include "platform/FileReplace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vandrel::platform {

namespace {

using Outcome = FileReplaceResult::Outcome;

// Even root keeps a file whose write bits are all cleared: the user marked it read-only.
bool IsReadOnly(const std::string& path, const struct stat& info) {
  constexpr mode_t anyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
  return (info.st_mode & anyWrite) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// umask can only be read by setting it, hence the second call that puts it back. With a mask of
// 022 a new file gets 0666 & ~022 = 0644.
mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// A write may take fewer bytes than asked, so it goes on from there; on false, errno still holds
// the reason.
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

} // namespace

FileReplaceResult ReplaceWholeFile(const std::string& target, const std::string& temporaryPrefix,
                                   std::string_view bytes) {
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && (!S_ISREG(old.st_mode) || IsReadOnly(target, old)))
    return {Outcome::CannotCreate, {}};

  // The prefix must lie on the target's file system: rename cannot cross to another.
  std::string temporary = temporaryPrefix + "XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return {Outcome::CannotCreate, {}};

  // The first error is kept here, because close and unlink may overwrite errno.
  int error = 0;
  // mkstemp makes the file private; give it the old file's mode, or the usual one.
  ::fchmod(fd, exists ? (old.st_mode & 07777) : (0666 & ~CurrentUmask()));
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return {Outcome::CannotWrite, std::strerror(error)};
  }
  return {};
}

std::optional<std::uint64_t> RegularFileSize(std::FILE* file) {
  struct stat info {};
  if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

} // namespace vandrel::platform

#include "platform/linux/DlPacketLibrary.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vandrel {
namespace {

// A file or folder that someone else may change is no safer than one from the working folder.
std::string unsafeBecause(const std::string& path, const struct stat& info) {
  if ((info.st_mode & S_IWOTH) != 0) return path + " may be changed by any user";
  if ((info.st_mode & S_IWGRP) != 0) return path + " may be changed by the members of its group";
  if (info.st_uid != 0 && info.st_uid != geteuid()) return path + " belongs to another user";
  return {};
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Where the open file really lies, links resolved; empty when the system cannot say.
std::string realPathOf(int fd) {
  char buffer[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), buffer, sizeof(buffer) - 1);
  if (length <= 0 || buffer[0] != '/') return {};
  return std::string(buffer, static_cast<std::size_t>(length));
}

std::string folderProblem(const std::string& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return folder + " cannot be examined";
  return unsafeBecause(folder, info);
}

// Closes the descriptor whatever way load() leaves.
struct OpenFile {
  int fd;
  ~OpenFile() {
    if (fd >= 0) close(fd);
  }
};

} // namespace

std::string DlPacketLibrary::programFolder() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (length <= 0) return {};
  std::string path(buffer, static_cast<std::size_t>(length));
  if (path.find('/') == std::string::npos) return {};
  return folderOf(path);
}

DlPacketLibrary::DlPacketLibrary() : DlPacketLibrary(programFolder()) {}

DlPacketLibrary::DlPacketLibrary(const std::string& folder) {
  if (folder.empty() || folder.front() != '/') {
    path_ = FileName;
    problem_ = "the program's own folder is unknown, so libpacket.so is not loaded";
    return;
  }
  path_ = (folder.back() == '/' ? folder : folder + "/") + FileName;
  load();
}

DlPacketLibrary::~DlPacketLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

void DlPacketLibrary::load() {
  // The file is opened once, and what is checked and what is loaded is that open file: a
  // name swapped in between cannot bring another library in. Non-blocking, so a FIFO planted
  // under the name does not hang the start.
  const OpenFile file{open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) {
    problem_ = errno == ENOENT ? path_ + " was not found"
                               : path_ + " cannot be opened: " + std::strerror(errno);
    return;
  }
  struct stat info {};
  if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    problem_ = path_ + " is not a regular file";
    return;
  }
  // A link is followed: the file it leads to and that file's folder are checked, and the
  // folder the name sits in as well.
  const std::string real = realPathOf(file.fd);
  if (real.empty()) {
    problem_ = path_ + " cannot be located (is /proc mounted?)";
    return;
  }
  problem_ = unsafeBecause(real == path_ ? path_ : path_ + " (" + real + ")", info);
  if (problem_.empty()) problem_ = folderProblem(folderOf(path_));
  if (problem_.empty() && folderOf(real) != folderOf(path_))
    problem_ = folderProblem(folderOf(real));
  if (!problem_.empty()) {
    problem_ += ", so it is not loaded";
    return;
  }

  // The descriptor's own name: the loader opens the very file that was checked, and searches
  // nowhere.
  const std::string opened = "/proc/self/fd/" + std::to_string(file.fd);
  handle_ = dlopen(opened.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    problem_ = path_ + " cannot be loaded: " + (why != nullptr ? why : "unknown reason");
    return;
  }
  sendPacket_ = reinterpret_cast<SendPacketFunction>(dlsym(handle_, "SendPacket"));
  if (sendPacket_ == nullptr) {
    problem_ = path_ + " has no SendPacket function";
    dlclose(handle_);
    handle_ = nullptr;
  }
}

void DlPacketLibrary::sendPacket(ProcessId pid, const std::uint8_t* frame, std::uint32_t arg3,
                                 std::uint32_t arg4) {
  if (sendPacket_ != nullptr && frame != nullptr) sendPacket_(pid, frame, arg3, arg4);
}

} // namespace vandrel

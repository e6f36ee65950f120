#include "platform/linux/DlPacketLibrary.h"

#include <climits>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vandrel {
namespace {

// A file anyone may replace is no safer than one from the working folder.
std::string unsafeBecause(const std::string& path, const struct stat& info) {
  if ((info.st_mode & S_IWOTH) != 0) return path + " may be changed by any user";
  if (info.st_uid != 0 && info.st_uid != geteuid()) return path + " belongs to another user";
  return {};
}

} // namespace

std::string DlPacketLibrary::programFolder() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (length <= 0) return {};
  std::string path(buffer, static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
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
  struct stat file {};
  struct stat directory {};
  const std::string folder = path_.substr(0, path_.rfind('/') + 1);
  if (stat(path_.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) {
    problem_ = path_ + " was not found";
    return;
  }
  if (stat(folder.c_str(), &directory) != 0) {
    problem_ = folder + " cannot be examined";
    return;
  }
  problem_ = unsafeBecause(path_, file);
  if (problem_.empty()) problem_ = unsafeBecause(folder, directory);
  if (!problem_.empty()) return;

  // An absolute path: dlopen takes it as it is and searches nowhere.
  handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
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

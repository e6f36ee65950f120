#include "platform/FileReplace.h"

#include <windows.h>

#include <io.h>

#include <algorithm>

namespace vandrel::platform {

namespace {

using Outcome = FileReplaceResult::Outcome;

std::string SystemMessage(DWORD error) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 ? std::string(text, length) : "error " + std::to_string(error);
  LocalFree(text);
  // "Access is denied.\r\n" reads as the rest of the program's messages without the ending.
  while (!message.empty() && (message.back() == '\r' || message.back() == '\n' ||
                              message.back() == '.' || message.back() == ' '))
    message.pop_back();
  return message;
}

// A new file of a name nobody uses yet; CREATE_NEW makes taking the name and creating the file
// one step.
HANDLE CreateTemporary(const std::string& prefix, std::string& name) {
  DWORD seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
  for (int attempt = 0; attempt < 100; ++attempt, seed = seed * 1664525u + 1013904223u) {
    char ending[9];
    wsprintfA(ending, "%08lX", static_cast<unsigned long>(seed));
    name = prefix + ending;
    const HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  constexpr std::size_t Piece = 1u << 30;
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto size = static_cast<DWORD>(std::min(bytes.size(), Piece));
    if (!WriteFile(file, bytes.data(), size, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// The last error, or a general one where a call failed without naming its error.
DWORD LastError() {
  const DWORD error = GetLastError();
  return error != 0 ? error : ERROR_WRITE_FAULT;
}

} // namespace

FileReplaceResult ReplaceWholeFile(const std::string& target, const std::string& temporaryPrefix,
                                   std::string_view bytes) {
  const DWORD attributes = GetFileAttributesA(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
    return {Outcome::CannotCreate, {}};

  std::string temporary;
  const HANDLE file = CreateTemporary(temporaryPrefix, temporary);
  if (file == INVALID_HANDLE_VALUE) return {Outcome::CannotCreate, {}};

  DWORD error = 0;
  // The bytes reach the disk before the name moves, so a crash leaves the old file or the new.
  if (!WriteAll(file, bytes) || !FlushFileBuffers(file)) error = LastError();
  if (!CloseHandle(file) && error == 0) error = LastError();
  if (error == 0 && !MoveFileExA(temporary.c_str(), target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    error = LastError();
  if (error != 0) {
    DeleteFileA(temporary.c_str());
    return {Outcome::CannotWrite, SystemMessage(error)};
  }
  return {};
}

std::optional<std::uint64_t> RegularFileSize(std::FILE* file) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  LARGE_INTEGER size{};
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
      !GetFileSizeEx(handle, &size))
    return std::nullopt;
  return static_cast<std::uint64_t>(size.QuadPart);
}

} // namespace vandrel::platform

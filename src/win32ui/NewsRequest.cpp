#include "win32ui/NewsRequest.h"

#include <winhttp.h>

#include <memory>
#include <thread>
#include <vector>

namespace vandrel::win32ui {
namespace {

std::wstring Wide(const std::string& text) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

struct Handle {
  HINTERNET value = nullptr;
  ~Handle() {
    if (value) WinHttpCloseHandle(value);
  }
};

std::string Fetch(const std::string& address, int timeoutMs) {
  std::wstring url = Wide(address);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return {};
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
  path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);

  Handle session{WinHttpOpen(L"Vandrel", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                             WINHTTP_NO_PROXY_BYPASS, 0)};
  if (!session.value) return {};
  WinHttpSetTimeouts(session.value, timeoutMs, timeoutMs, timeoutMs, timeoutMs);
  Handle connection{WinHttpConnect(session.value, host.c_str(), parts.nPort, 0)};
  if (!connection.value) return {};
  const DWORD secure = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
  Handle request{WinHttpOpenRequest(connection.value, L"GET", path.c_str(), nullptr,
                                    WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, secure)};
  if (!request.value) return {};
  // One request only: a redirect or a dropped keep-alive connection would make a second.
  DWORD features = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_KEEP_ALIVE;
  WinHttpSetOption(request.value, WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features);
  if (!WinHttpSendRequest(request.value, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA,
                          0, 0, 0) ||
      !WinHttpReceiveResponse(request.value, nullptr))
    return {};
  std::string body;
  for (;;) {
    char buffer[8192];
    DWORD read = 0;
    if (!WinHttpReadData(request.value, buffer, sizeof buffer, &read) || read == 0) break;
    body.append(buffer, read);
    if (body.size() >= NewsRequest::MaxBodyBytes) {
      body.resize(NewsRequest::MaxBodyBytes);
      break;
    }
  }
  return body;
}

} // namespace

void NewsRequest::start(HWND window, const std::string& address, int timeoutMs, UINT_PTR timerId) {
  timerId_ = timerId;
  pending_ = true;
  SetTimer(window, timerId, static_cast<UINT>(timeoutMs), nullptr);
  std::thread([window, address, timeoutMs] {
    auto body = std::make_unique<std::string>(Fetch(address, timeoutMs));
    if (PostMessageA(window, DoneMessage, 0, reinterpret_cast<LPARAM>(body.get()))) body.release();
  }).detach();
}

bool NewsRequest::finish(HWND window, std::string* body, std::string& shown) {
  std::unique_ptr<std::string> owned(body);
  if (!pending_) return false;
  pending_ = false;
  KillTimer(window, timerId_);
  shown = owned ? *owned : std::string();
  return true;
}

} // namespace vandrel::win32ui

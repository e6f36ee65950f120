// A small Win32 stand-in for the game client, for the backend's conformance tests: it owns the
// client address ranges in its own image, fills a few cells, shows a window whose title the
// test chooses (it contains "Tibianic"), and writes every key and right-button message it
// receives to a log file, one line "MMMM WWWWWWWW LLLLLLLL" (hex) per message.
//
// The program is linked at the fixed image base 0x400000 like the client, and its one large
// zero-filled array is what lies at the client addresses: in a 64-bit Wine process the
// process heap would otherwise take that range before main() runs.
//
// Usage: vandrel-standin.exe TITLE LOGFILE
#include "StandInLayout.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace vandrel::standin;

alignas(4096) unsigned char clientArea[ClientAreaSize];
std::int32_t playerBlock[8];
std::FILE* messageLog = nullptr;

unsigned char* cell(std::uint32_t address) {
  return clientArea + (address - reinterpret_cast<std::uintptr_t>(clientArea));
}

void put32(std::uint32_t address, std::uint32_t value) {
  std::memcpy(cell(address), &value, sizeof value);
}

bool ownsClientRanges() {
  const auto begin = reinterpret_cast<std::uintptr_t>(clientArea);
  const auto end = begin + sizeof clientArea;
  for (const Range& range : ClientRanges) {
    if (range.begin < begin || range.end > end) {
      return false;
    }
  }
  return true;
}

// One committed page with a free page after it, below 4 GiB so a client address reaches it.
// Wine keeps its low area (up to 0x68000000) mapped as a whole, so look above it.
std::uint32_t mapEdgePage() {
  for (std::uintptr_t at = 0x70000000; at < 0xF0000000; at += 0x01000000) {
    void* pair = VirtualAlloc(reinterpret_cast<void*>(at), 8192, MEM_RESERVE, PAGE_NOACCESS);
    if (pair == nullptr) {
      continue;
    }
    VirtualFree(pair, 0, MEM_RELEASE);
    void* page = VirtualAlloc(pair, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (page != nullptr) {
      std::memset(page, 0xAB, 4096);
      return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(page));
    }
  }
  return 0;
}

void fillCells() {
  // Player block behind the pointer, outside the fixed ranges as in the client.
  const auto player = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&playerBlock[6]));
  playerBlock[6] = static_cast<std::int32_t>(PlayerX);
  playerBlock[5] = static_cast<std::int32_t>(PlayerY);
  playerBlock[4] = static_cast<std::int32_t>(PlayerZ);
  playerBlock[2] = static_cast<std::int32_t>(PlayerId);
  put32(PlayerPointerAddress, player);
  put32(PlayerIdAddress, PlayerId);
  put32(CreatureListAddress, PlayerId);
  std::memcpy(cell(CreatureListAddress + 4), PlayerName, sizeof PlayerName);
  put32(SeeIdAddress, SeeId);
  std::memcpy(cell(StatusTextAddress), StatusText, sizeof StatusText);
  put32(EdgePageCellAddress, mapEdgePage());
}

void record(UINT message, WPARAM wParam, LPARAM lParam) {
  if (messageLog == nullptr) {
    return;
  }
  std::fprintf(messageLog, "%04X %08X %08X\n", message, static_cast<unsigned>(wParam),
               static_cast<unsigned>(lParam));
  std::fflush(messageLog);
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_KEYDOWN:
  case WM_KEYUP:
  case WM_RBUTTONDOWN:
  case WM_RBUTTONUP:
    record(message, wParam, lParam);
    return 0;
  case WM_DESTROY:
    PostQuitMessage(0);
    return 0;
  default:
    return DefWindowProcA(window, message, wParam, lParam);
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vandrel-standin TITLE LOGFILE\n");
    return 2;
  }
  if (!ownsClientRanges()) {
    std::fprintf(stderr, "vandrel-standin: the client ranges are not inside the image (%p)\n",
                 static_cast<void*>(clientArea));
    return 3;
  }
  messageLog = std::fopen(argv[2], "w");
  if (messageLog == nullptr) {
    std::fprintf(stderr, "vandrel-standin: cannot write %s\n", argv[2]);
    return 4;
  }
  fillCells();

  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = windowProcedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = WindowClassName;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  RegisterClassA(&windowClass);
  // First a never shown window (the window list includes hidden ones), then the one the
  // tests wait for.
  const std::string hiddenTitle = std::string(argv[1]) + HiddenTitleSuffix;
  CreateWindowExA(0, WindowClassName, hiddenTitle.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 200, 200,
                  nullptr, nullptr, instance, nullptr);
  HWND window =
      CreateWindowExA(0, WindowClassName, argv[1], WS_OVERLAPPEDWINDOW, WindowLeft, WindowTop,
                      WindowWidth, WindowHeight, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) {
    std::fprintf(stderr, "vandrel-standin: cannot create the window\n");
    return 5;
  }
  ShowWindow(window, SW_SHOWNOACTIVATE);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  std::fclose(messageLog);
  return 0;
}

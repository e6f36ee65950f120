#pragma once
// What the stand-in keeps where, shared by the stand-in and the tests that read it.
#include "client/ClientMemoryMap.h"

#include <cstdint>

namespace vandrel::standin {

using namespace vandrel::ClientMemoryMap;

struct Range {
  std::uint32_t begin;
  std::uint32_t end;
};

// The client's fixed cells lie in these ranges.
inline constexpr Range ClientRanges[] = {
    {0x4BC000, 0x4BD000}, {0x5C6000, 0x5D5000}, {0x71C000, 0x71E000}};
inline constexpr std::uint32_t ClientAreaSize = 0x400000;
// A cell outside the client's cells holding the address of a readable page that has nothing
// mapped after it, for reads and writes that run off the end of a mapping.
inline constexpr std::uint32_t EdgePageCellAddress = 0x71C000;

inline constexpr std::uint32_t PlayerX = 32000;
inline constexpr std::uint32_t PlayerY = 31000;
inline constexpr std::uint32_t PlayerZ = 7;
inline constexpr std::uint32_t PlayerId = 0x10000001;
inline constexpr char PlayerName[] = "Knight Alpha";
inline constexpr std::uint32_t SeeId = 1987;
inline constexpr char StatusText[] = "First stand-in status\x0Fnot shown";

inline constexpr const char* WindowClassName = "VandrelStandIn";
inline constexpr const char* HiddenTitleSuffix = " (hidden)";
inline constexpr int WindowLeft = 100;
inline constexpr int WindowTop = 100;
inline constexpr int WindowWidth = 800;
inline constexpr int WindowHeight = 600;

} // namespace vandrel::standin

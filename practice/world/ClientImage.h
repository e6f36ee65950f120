#pragma once
// The client's memory as the bot sees it: the address ranges of the real client mapped at their
// absolute addresses in this process, kept true to the world. Cells the bot writes (walk
// destination, walking flag, attacked creature, light) are read back into the world.
#include "World.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vandrel::practice {

class ClientImage {
public:
  struct Region {
    std::string name;
    std::uint32_t base;
    std::uint32_t size;
    std::uint8_t* memory = nullptr;
    std::vector<std::uint8_t> shadow; // what we last wrote or read back
  };

  // The player block and the tile ring live in low mappings of our own, since the client's
  // pointer cells hold 32-bit addresses.
  static constexpr std::uint32_t PlayerBlockBase = 0x20000000;
  static constexpr std::uint32_t TileRingBase = 0x20100000;
  static constexpr std::uint32_t DefaultBlockOffset = 0x800;

  ClientImage();
  ~ClientImage();
  ClientImage(const ClientImage&) = delete;
  ClientImage& operator=(const ClientImage&) = delete;

  // Maps every region; on failure says which and why, and maps nothing.
  bool map(std::string& error);
  // Fault switch: the region disappears and is no longer written.
  bool unmap(const std::string& name);

  void pull(World& world);
  void push(const World& world);

  // Moves the player block within its region (to `offset`, or to the next free place) and
  // returns the new address P; the old place is cleared.
  std::optional<std::uint32_t> moveBlock(std::optional<std::uint32_t> offset);
  std::uint32_t playerBlock() const { return PlayerBlockBase + blockOffset_; }
  std::uint32_t tileRing() const { return TileRingBase; }
  nlohmann::json describe() const;

  // Where (x, y, z) lies in the tile ring around `player`.
  static int TileIndex(Position at);
  static Position TilePosition(Position player, int tile);

private:
  // The region at its own address, or nullptr with the reason in `error`; the way differs by
  // system (ClientImagePosix.cpp, ClientImageWin32.cpp). Unmapping leaves memory nullptr.
  static std::uint8_t* MapRegion(const Region& region, std::string& error);
  static void UnmapRegion(Region& region);
  static std::string MappingError(const Region& region, const std::string& reason);

  Region* regionOf(std::uint32_t address, std::uint32_t size);
  void put(std::uint32_t address, const void* bytes, std::uint32_t size);
  void put32(std::uint32_t address, std::uint32_t value) { put(address, &value, 4); }
  void put8(std::uint32_t address, std::uint8_t value) { put(address, &value, 1); }
  void putText(std::uint32_t address, const std::string& text, std::uint32_t capacity);
  void clear(std::uint32_t address, std::uint32_t size);
  // Reads a cell; reports whether the bot changed it since we last looked.
  bool changed(std::uint32_t address, std::uint32_t size, std::uint32_t& value);
  void pushCreatures(const World& world);
  void pushContainers(const World& world);
  void pushTiles(const World& world);

  std::vector<Region> regions_;
  std::uint32_t blockOffset_ = DefaultBlockOffset;
  int selfRecord_ = -1;
};

} // namespace vandrel::practice

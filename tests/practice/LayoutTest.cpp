// Starts the real practice client and reads its memory from outside with process_vm_readv, at
// the client addresses, checking every field against the client's own account of the world.
#include "PracticeClient.h"
#include "client/ClientMemoryMap.h"

#include "XEvents.h"
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/uio.h>
#include <sys/wait.h>
#include <thread>

namespace {

namespace Map = vandrel::ClientMemoryMap;
using nlohmann::json;
using vandrel::test::PracticeClient;
using namespace std::chrono_literals;

const char* const WideRoom = R"(name wide room
floor 7 100 100
##############################################
#............................................#
#............................................#
#............................................#
#............................................#
#............................................#
#............................................#
#............................................#
#............................................#
#............................................#
#............................................#
#...........................#................#
#...........................#................#
#...........................#................#
#............................................#
#............................................#
#............................................#
#............................................#
#............................................#
#............................................#
#............................................#
#............................................#
#............................................#
##############################################
end
player "Layout Knight" x=104 y=104 z=7 hp=150 maxhp=180 mp=20 maxmp=60 cap=350 index=7
npc Sam x=106 y=104 z=7 wander=0
character "Other Player" x=110 y=106 z=7
gm "GM Stone" x=140 y=120 z=7
container 0 Backpack id=1988 volume=20 items=2120,2006:7,2148:57,1987[2152:2]
container 2 "Dead Rat" id=3073 volume=5 items=3976:3
slot ammo 2543:30
slot left 2389:3
)";

class Memory {
public:
  explicit Memory(pid_t pid) : pid_(pid) {}
  std::vector<std::uint8_t> read(std::uint32_t address, std::size_t size) const {
    std::vector<std::uint8_t> bytes(size, 0);
    iovec local{bytes.data(), size};
    iovec remote{reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), size};
    const ssize_t got = process_vm_readv(pid_, &local, 1, &remote, 1, 0);
    if (got != static_cast<ssize_t>(size))
      throw std::runtime_error("read failed at " + std::to_string(address));
    return bytes;
  }
  std::uint32_t u32(std::uint32_t address) const {
    const auto bytes = read(address, 4);
    return static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24);
  }
  std::uint8_t u8(std::uint32_t address) const { return read(address, 1)[0]; }
  std::string text(std::uint32_t address) const {
    const auto bytes = read(address, Map::TextReadSize);
    std::string value;
    for (auto byte : bytes) {
      if (byte == 0x00 || byte == 0x0F) break;
      value += static_cast<char>(byte);
    }
    return value;
  }
  void write(std::uint32_t address, std::uint32_t value, std::size_t size) const {
    iovec local{&value, size};
    iovec remote{reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), size};
    if (process_vm_writev(pid_, &local, 1, &remote, 1, 0) != static_cast<ssize_t>(size))
      throw std::runtime_error("write failed");
  }

private:
  pid_t pid_;
};

int Wrap(int value, int modulus) {
  return ((value % modulus) + modulus) % modulus;
}

// Every field of the memory map against the state.
void ExpectMemoryMatches(const Memory& memory, const json& state) {
  const json& player = state["player"];
  const std::uint32_t p = memory.u32(Map::PlayerPointerAddress);
  EXPECT_EQ(p, state["memory"]["player_block"]);
  auto at = [p](Map::Offset offset) { return p + static_cast<std::uint32_t>(offset); };
  EXPECT_EQ(memory.u32(at(Map::PlayerXOffset)), player["x"]);
  EXPECT_EQ(memory.u32(at(Map::PlayerYOffset)), player["y"]);
  EXPECT_EQ(memory.u32(at(Map::PlayerZOffset)), player["z"]);
  EXPECT_EQ(memory.u32(at(Map::PlayerIdOffset)), player["id"]);
  EXPECT_EQ(memory.u32(at(Map::PlayerHpOffset)), player["hp"]);
  EXPECT_EQ(memory.u32(at(Map::PlayerMpOffset)), player["mp"]);
  EXPECT_EQ(memory.u32(Map::PlayerIdAddress), player["id"]);
  EXPECT_EQ(memory.u32(Map::PlayerCapAddress), player["cap"]);
  EXPECT_EQ(memory.u32(Map::PlayerMaxHpAddress), player["max_hp"]);
  EXPECT_EQ(memory.u32(Map::PlayerMaxMpAddress), player["max_mp"]);
  EXPECT_EQ(memory.u32(Map::TargetIdAddress), state["target_cell"]);
  EXPECT_EQ(memory.u32(Map::GoToXAddress), state["goto"]["x"]);
  EXPECT_EQ(memory.u32(Map::GoToYAddress), state["goto"]["y"]);
  EXPECT_EQ(memory.u32(Map::GoToZAddress), state["goto"]["z"]);
  EXPECT_EQ(memory.u32(Map::SeeIdAddress), state["see_id"]);
  EXPECT_EQ(memory.text(Map::StatusTextAddress), state["status_text"]);

  std::vector<bool> used(Map::CreatureSelfScanLast + 1, false);
  for (const auto& creature : state["creatures"]) {
    const int index = creature["index"];
    ASSERT_GE(index, 0);
    ASSERT_LT(index, 150);
    used[static_cast<std::size_t>(index)] = true;
    const std::uint32_t record = Map::CreatureRecordAddress(index);
    SCOPED_TRACE(creature.dump());
    EXPECT_EQ(memory.u32(record + Map::CreatureIdOffset), creature["id"]);
    EXPECT_EQ(memory.text(record + Map::CreatureNameOffset), creature["name"]);
    EXPECT_EQ(memory.u32(record + Map::CreatureXOffset), creature["x"]);
    EXPECT_EQ(memory.u32(record + Map::CreatureYOffset), creature["y"]);
    EXPECT_EQ(memory.u32(record + Map::CreatureZOffset), creature["z"]);
    EXPECT_EQ(memory.u32(record + Map::CreatureTypeOffset), creature["type"]);
    EXPECT_EQ(memory.u32(record + Map::CreatureHealthOffset), creature["health"]);
    EXPECT_EQ(memory.u32(record + Map::CreatureVisibleOffset),
              creature["visible"].get<bool>() ? 1u : 0u);
    if (creature["self"].get<bool>()) {
      EXPECT_EQ(memory.u8(record + Map::CreatureWalkingOffset),
                player["walking"].get<bool>() ? 1 : 0);
    }
  }
  for (int index = 0; index <= Map::CreatureSelfScanLast; ++index)
    if (!used[static_cast<std::size_t>(index)]) {
      EXPECT_EQ(memory.u32(Map::CreatureRecordAddress(index) + Map::CreatureIdOffset), 0u) << index;
    }

  std::vector<bool> open(Map::ContainerCount, false);
  for (const auto& container : state["containers"]) {
    const int number = container["number"];
    open[static_cast<std::size_t>(number)] = true;
    const std::uint32_t record = Map::ContainerRecordAddress(number);
    EXPECT_EQ(memory.text(record + Map::ContainerNameOffset), container["name"]);
    EXPECT_EQ(memory.u32(record + Map::ContainerVolumeOffset), container["volume"]);
    const auto& items = container["items"];
    ASSERT_EQ(memory.u32(record + Map::ContainerItemCountOffset), items.size());
    for (std::size_t k = 0; k < items.size(); ++k) {
      const std::uint32_t slot = Map::ContainerSlotAddress(number, static_cast<int>(k));
      EXPECT_EQ(memory.u32(slot + Map::ItemIdOffset), items[k]["id"]);
      EXPECT_EQ(memory.u32(slot + Map::ItemCountOffset), items[k]["count"]);
    }
  }
  for (int c = 0; c < Map::ContainerCount; ++c)
    if (!open[static_cast<std::size_t>(c)]) {
      EXPECT_EQ(memory.u32(Map::ContainerRecordAddress(c) + Map::ContainerVolumeOffset), 0u) << c;
    }

  auto slotId = [&](const char* name) {
    return state["equipment"][name].is_null() ? 0u
                                              : state["equipment"][name]["id"].get<std::uint32_t>();
  };
  EXPECT_EQ(memory.u32(Map::LeftHandSlotAddress), slotId("left_hand"));
  EXPECT_EQ(memory.u32(Map::RingSlotAddress), slotId("ring"));
  EXPECT_EQ(memory.u32(Map::AmmoSlotAddress), slotId("ammo"));
}

// The player's tile, found the way the victim tracker finds it.
int FindPlayerTile(const Memory& memory, std::uint32_t playerId) {
  const std::uint32_t ring = memory.u32(Map::MapPointerAddress);
  const auto bytes =
      memory.read(ring, static_cast<std::size_t>(Map::MapTileCount) * Map::TileStride);
  auto cell = [&](std::size_t offset) {
    return static_cast<std::uint32_t>(bytes[offset] | bytes[offset + 1] << 8 |
                                      bytes[offset + 2] << 16 | bytes[offset + 3] << 24);
  };
  for (int t = 0; t < Map::MapTileCount; ++t) {
    const std::size_t tile = static_cast<std::size_t>(t) * Map::TileStride;
    if (cell(tile) >= 2 && cell(tile + 16) == Map::CreatureThingId && cell(tile + 20) == playerId)
      return t;
  }
  return -1;
}

class LayoutTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
    vandrel::test::PracticeClientOptions options;
    options.scenarioText = WideRoom;
    options.speed = 8;
    client = std::make_unique<PracticeClient>(options);
    memory = std::make_unique<Memory>(client->pid());
  }
  // Walks the way the bot asks: destination cells, then the walking flag of the own record.
  json walkTo(int x, int y) {
    const json state = client->state();
    const int self = state["player"]["index"];
    memory->write(Map::CreatureRecordAddress(self) + Map::CreatureWalkingOffset, 1, 1);
    memory->write(Map::GoToXAddress, static_cast<std::uint32_t>(x), 4);
    memory->write(Map::GoToYAddress, static_cast<std::uint32_t>(y), 4);
    memory->write(Map::GoToZAddress, 7, 1);
    return vandrel::test::WaitForState(
        *client,
        [&](const json& s) {
          return s["player"]["x"] == x && s["player"]["y"] == y &&
                 !s["player"]["walking"].get<bool>();
        },
        20s);
  }
  void checkPaused() {
    client->checked({{"cmd", "pause"}, {"on", true}});
    std::this_thread::sleep_for(60ms);
    const json state = client->state();
    ExpectMemoryMatches(*memory, state);
    const auto& player = state["player"];
    const int tile = FindPlayerTile(*memory, player["id"]);
    const int x = player["x"], y = player["y"], z = player["z"];
    EXPECT_EQ(tile, Wrap(z, 8) * Map::MapLayerTiles + Wrap(y, Map::MapRows) * Map::MapColumns +
                        Wrap(x, Map::MapColumns));
    // The square two to the west, found by the tracker's wrap rule, holds what the client says.
    const int column = tile % Map::MapColumns, row = (tile % Map::MapLayerTiles) / Map::MapColumns;
    const int west = (tile / Map::MapLayerTiles) * Map::MapLayerTiles + row * Map::MapColumns +
                     Wrap(column - 2, 18);
    const auto things =
        client->checked({{"cmd", "tile"}, {"x", x - 2}, {"y", y}, {"z", z}})["things"];
    const std::uint32_t address = Map::TileAddress(memory->u32(Map::MapPointerAddress), west);
    ASSERT_EQ(memory->u32(address), things.size());
    for (std::size_t k = 0; k < things.size(); ++k) {
      EXPECT_EQ(memory->u32(address + 4 + 12 * static_cast<std::uint32_t>(k)), things[k]["id"]);
      EXPECT_EQ(memory->u32(address + 8 + 12 * static_cast<std::uint32_t>(k)), things[k]["data"]);
    }
    client->checked({{"cmd", "pause"}, {"on", false}});
  }

  std::unique_ptr<PracticeClient> client;
  std::unique_ptr<Memory> memory;
};

TEST_F(LayoutTest, MemoryMatchesTheWorldAfterWalksThatWrapTheRing) {
  checkPaused();
  walkTo(135, 104); // 31 columns east: the ring's columns wrap
  checkPaused();
  walkTo(135, 122); // 18 rows south, round the wall
  checkPaused();
  client->checked({{"cmd", "set_see_id"}, {"value", 1386}});
  client->checked({{"cmd", "set_status"}, {"text", "First go upstairs."}});
  client->checked({{"cmd", "set_slot"}, {"slot", "ring"}, {"id", 2207}});
  checkPaused();
  EXPECT_EQ(memory->text(Map::StatusTextAddress), "First go upstairs.");
}

TEST_F(LayoutTest, PointerFollowsAMovedPlayerBlock) {
  const std::uint32_t before = memory->u32(Map::PlayerPointerAddress);
  const json moved = client->checked({{"cmd", "move_block"}});
  const std::uint32_t after = moved["player_block"];
  EXPECT_NE(after, before);
  EXPECT_TRUE(vandrel::test::WaitUntil(
      [&] { return memory->u32(Map::PlayerPointerAddress) == after; }, 2s));
  EXPECT_EQ(memory->u32(after + static_cast<std::uint32_t>(Map::PlayerXOffset)), 104u);
  EXPECT_EQ(memory->u32(before + static_cast<std::uint32_t>(Map::PlayerXOffset)), 0u);
  checkPaused();
}

TEST_F(LayoutTest, FaultSwitches) {
  client->checked({{"cmd", "unmap"}, {"region", "cells"}});
  EXPECT_THROW(memory->u32(Map::TargetIdAddress), std::runtime_error);
  EXPECT_EQ(memory->u32(Map::PlayerPointerAddress), client->state()["memory"]["player_block"]);
  client->checked({{"cmd", "close_window"}});
  EXPECT_TRUE(
      vandrel::test::WaitUntil([&] { return !client->state()["window_open"].get<bool>(); }, 2s));
  EXPECT_TRUE(client->running());
  client->command({{"cmd", "exit"}, {"code", 5}});
  EXPECT_TRUE(vandrel::test::WaitUntil([&] { return !client->running(); }, 3s));
  ASSERT_TRUE(client->exitStatus());
  EXPECT_EQ(WEXITSTATUS(*client->exitStatus()), 5);
}

// Right clicks at the point the bot computes from the window's outer rectangle, and keys, as
// synthetic X events.
TEST_F(LayoutTest, CentreRuleHitsThePlayersSquareAndItsNeighbours) {
  using namespace vandrel::practice::testing;
  const std::uint32_t window = client->windowId();
  const auto size = WindowSize(window);
  ASSERT_TRUE(size);
  const int w = size->first + 5, h = size->second - 30;
  const int cx = static_cast<int>(std::nearbyint((w - 175) / 2.0));
  const int cy = static_cast<int>(std::nearbyint((h - 145) / 2.0));
  struct Case {
    int dx, dy;
  } cases[] = {{0, 0}, {-32, 0}, {32, 0}, {0, -32}, {0, 32}};
  std::uint64_t since = client->state()["last_event"];
  for (const auto& c : cases) {
    ASSERT_TRUE(SendRightClick(window, cx + c.dx, cy + c.dy));
    const auto event = vandrel::test::WaitForEvent(
        *client, [](const json& e) { return e["kind"] == "click" && !e["down"].get<bool>(); }, 3s,
        since);
    ASSERT_TRUE(event) << "no click arrived";
    since = (*event)["n"];
    EXPECT_EQ((*event)["dx"], c.dx / 32);
    EXPECT_EQ((*event)["dy"], c.dy / 32);
  }
  ASSERT_TRUE(SendArrowDown(window));
  vandrel::test::WaitForState(
      *client, [](const json& s) { return s["player"]["y"] == 105; }, 3s);
}

} // namespace

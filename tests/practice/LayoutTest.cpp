// Starts the real practice client and reads its memory from outside with process_vm_readv, at
// the client addresses, checking every field against the client's own account of the world:
// once through the practice client's own layout table and once through the game client's
// numbers written out below.
#include "PracticeClient.h"
#include "world/ClientLayout.h"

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

using nlohmann::json;
using vandrel::test::PracticeClient;
using namespace std::chrono_literals;

// The room is larger than the map ring's 18 columns and 14 rows, so a walk across it makes tile
// indexes wrap. Sam has wander=0 and stands two squares east of the player. Several tests rely on
// the player starting at 104,104.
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

// Where the fields lie, as numbers.
struct Layout {
  // A fixed address whose cell holds the address of the player block. The block can move, so this
  // has to be read again after a move.
  std::uint32_t playerPointer;
  // Offsets from the address found through playerPointer, not from playerPointer itself. They are
  // signed because most of the fields lie below that address.
  std::int32_t playerX, playerY, playerZ, playerId, playerHp, playerMp;
  // Fixed addresses, read directly without a pointer in between.
  std::uint32_t target, cap, maxMp, maxHp, ownId, goToZ, goToY, goToX, seeId, statusText;
  // The address of record 0 and the distance in bytes from one record to the next.
  std::uint32_t creatureList, creatureStride;
  // Offsets from the start of one creature record.
  std::int32_t creatureId, creatureName, creatureX, creatureY, creatureZ, creatureWalking,
      creatureType, creatureLight, creatureLightColour, creatureHealth, creatureVisible;
  std::uint32_t containerList, containerStride;
  int containerCount;
  // Offsets from the start of one container record; containerItems is where its first item slot
  // begins.
  std::int32_t containerName, containerVolume, containerItemCount, containerItems;
  std::uint32_t containerItemStride;
  std::int32_t itemId, itemCount;
  // Addresses of cells that hold the item id worn in that slot, or 0 when it is empty.
  std::uint32_t leftHand, ring, ammo;
  // The same three slots as numbers, used as keys under equipment.slots in the state.
  int leftHandNumber, ringNumber, ammoNumber;
  // mapPointer is the address of a cell holding the address of tile 0, so tiles take one more read
  // than creatures do.
  std::uint32_t mapPointer, tileStride;
  // These depend on each other: 14 rows of 18 columns make 252 tiles a layer, and 8 layers make
  // 2016. The index arithmetic in checkTiles breaks if one changes alone.
  int tileCount, layerTiles, rows, columns;
  std::int32_t thingCount, things;
  std::uint32_t thingStride;
  std::int32_t thingId, thingData;
  // The thing id that marks a creature; the thing's data then holds the creature's id.
  std::uint32_t creatureThing;

  // Compares all members, so a new field is included without further work. It must be set in both
  // tables below, though: left out of both it is zero in both and compares equal.
  bool operator==(const Layout&) const = default;
  // Index 7 gives 0x5C68B0 + 7 * 156 = 0x5C6CF4. The index is not checked against the size of the
  // list.
  std::uint32_t creature(int index) const {
    return creatureList + creatureStride * static_cast<std::uint32_t>(index);
  }
  std::uint32_t container(int number) const {
    return containerList + containerStride * static_cast<std::uint32_t>(number);
  }
  // Slot 2 of container 0 is 0x5CEDD8 + 60 + 2 * 12 = 0x5CEE2C.
  std::uint32_t containerSlot(int number, int slot) const {
    return container(number) + static_cast<std::uint32_t>(containerItems) +
           containerItemStride * static_cast<std::uint32_t>(slot);
  }
  // The start is a parameter because it is read from the running client through mapPointer.
  std::uint32_t tile(std::uint32_t tile0, int n) const {
    return tile0 + tileStride * static_cast<std::uint32_t>(n);
  }
};

// The supported game client build.
constexpr Layout GameClient{.playerPointer = 0x4BC2F0,
                            .playerX = 0,
                            .playerY = -4,
                            .playerZ = -8,
                            .playerId = -16,
                            .playerHp = -20,
                            .playerMp = -24,
                            .target = 0x5C681C,
                            .cap = 0x5C6820,
                            .maxMp = 0x5C6828,
                            .maxHp = 0x5C6844,
                            .ownId = 0x5C684C,
                            .goToZ = 0x5C6888,
                            .goToY = 0x5C688C,
                            .goToX = 0x5C6890,
                            .seeId = 0x71C630,
                            .statusText = 0x71DBE0,
                            .creatureList = 0x5C68B0,
                            .creatureStride = 156,
                            .creatureId = 0,
                            .creatureName = 4,
                            .creatureX = 36,
                            .creatureY = 40,
                            .creatureZ = 44,
                            .creatureWalking = 76,
                            .creatureType = 96,
                            .creatureLight = 116,
                            .creatureLightColour = 120,
                            .creatureHealth = 132,
                            .creatureVisible = 140,
                            .containerList = 0x5CEDD8,
                            .containerStride = 492,
                            .containerCount = 11,
                            .containerName = 16,
                            .containerVolume = 48,
                            .containerItemCount = 56,
                            .containerItems = 60,
                            .containerItemStride = 12,
                            .itemId = 0,
                            .itemCount = 4,
                            .leftHand = 0x5CED9C,
                            .ring = 0x5CEDBC,
                            .ammo = 0x5CEDCC,
                            .leftHandNumber = 6,
                            .ringNumber = 9,
                            .ammoNumber = 10,
                            .mapPointer = 0x5D4C20,
                            .tileStride = 172,
                            .tileCount = 2016,
                            .layerTiles = 252,
                            .rows = 14,
                            .columns = 18,
                            .thingCount = 0,
                            .things = 4,
                            .thingStride = 12,
                            .thingId = 0,
                            .thingData = 4,
                            .creatureThing = 99};

// The practice client's own table.
namespace L = vandrel::practice::ClientLayout;
// Filled from the constants the practice client itself is built with. Brace initialisation rejects
// at compile time a constant that does not fit its field.
constexpr Layout PracticeClientTable{.playerPointer = L::PlayerPointer,
                                     .playerX = L::PlayerBlock::X,
                                     .playerY = L::PlayerBlock::Y,
                                     .playerZ = L::PlayerBlock::Z,
                                     .playerId = L::PlayerBlock::Id,
                                     .playerHp = L::PlayerBlock::Hp,
                                     .playerMp = L::PlayerBlock::Mp,
                                     .target = L::AttackedCreature,
                                     .cap = L::Capacity,
                                     .maxMp = L::MaxMana,
                                     .maxHp = L::MaxHitPoints,
                                     .ownId = L::OwnId,
                                     .goToZ = L::WalkToZ,
                                     .goToY = L::WalkToY,
                                     .goToX = L::WalkToX,
                                     .seeId = L::SeeId,
                                     .statusText = L::StatusText,
                                     .creatureList = L::CreatureRecord::First,
                                     .creatureStride = L::CreatureRecord::Size,
                                     .creatureId = L::CreatureRecord::Id,
                                     .creatureName = L::CreatureRecord::Name,
                                     .creatureX = L::CreatureRecord::X,
                                     .creatureY = L::CreatureRecord::Y,
                                     .creatureZ = L::CreatureRecord::Z,
                                     .creatureWalking = L::CreatureRecord::Walking,
                                     .creatureType = L::CreatureRecord::Type,
                                     .creatureLight = L::CreatureRecord::Light,
                                     .creatureLightColour = L::CreatureRecord::LightColour,
                                     .creatureHealth = L::CreatureRecord::Health,
                                     .creatureVisible = L::CreatureRecord::Visible,
                                     .containerList = L::ContainerRecord::First,
                                     .containerStride = L::ContainerRecord::Size,
                                     .containerCount = L::ContainerRecord::Count,
                                     .containerName = L::ContainerRecord::Name,
                                     .containerVolume = L::ContainerRecord::Volume,
                                     .containerItemCount = L::ContainerRecord::ItemCount,
                                     .containerItems = L::ContainerRecord::Slots,
                                     .containerItemStride = L::ContainerRecord::SlotSize,
                                     .itemId = L::ContainerRecord::SlotItemId,
                                     .itemCount = L::ContainerRecord::SlotCount,
                                     .leftHand = L::LeftHandSlot,
                                     .ring = L::RingSlot,
                                     .ammo = L::AmmoSlot,
                                     .leftHandNumber = L::LeftHandSlotNumber,
                                     .ringNumber = L::RingSlotNumber,
                                     .ammoNumber = L::AmmoSlotNumber,
                                     .mapPointer = L::MapPointer,
                                     .tileStride = L::TileRecord::Size,
                                     .tileCount = L::TileRecord::Count,
                                     .layerTiles = L::TileRecord::PerFloor,
                                     .rows = L::TileRecord::Rows,
                                     .columns = L::TileRecord::Columns,
                                     .thingCount = L::TileRecord::ThingCount,
                                     .things = L::TileRecord::Things,
                                     .thingStride = L::TileRecord::ThingSize,
                                     .thingId = L::TileRecord::ThingId,
                                     .thingData = L::TileRecord::ThingData,
                                     .creatureThing = L::CreatureThingId};

constexpr int TextReadSize = 255; // text cells end before 0x00 or 0x0F within this many bytes

// Reads and writes another process by address, without stopping it. Two calls can therefore see
// two different moments, which is why the tests pause the client before comparing many fields.
class Memory {
public:
  explicit Memory(pid_t pid) : pid_(pid) {}
  // Returns exactly size bytes or throws; callers index the result without checking its length.
  std::vector<std::uint8_t> read(std::uint32_t address, std::size_t size) const {
    std::vector<std::uint8_t> bytes(size, 0);
    iovec local{bytes.data(), size};
    iovec remote{reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), size};
    const ssize_t got = process_vm_readv(pid_, &local, 1, &remote, 1, 0);
    // The call gives -1 on failure and can give a smaller count when part of the range is not
    // mapped. Both differ from size. Casting size to the signed type keeps -1 from being compared
    // as a huge unsigned number.
    if (got != static_cast<ssize_t>(size))
      throw std::runtime_error("read failed at " + std::to_string(address));
    return bytes;
  }
  std::uint32_t u32(std::uint32_t address) const {
    const auto bytes = read(address, 4);
    // Puts the little-endian bytes together: F0 C2 4B 00 becomes 0x004BC2F0. The shifts are done
    // in int, so a top byte of 0x80 or more gives a negative value that the cast turns back into
    // the intended bits.
    return static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24);
  }
  std::uint8_t u8(std::uint32_t address) const { return read(address, 1)[0]; }
  std::string text(std::uint32_t address) const {
    // Takes the full length even for a short text, so all 255 bytes from the address on must be
    // readable. With no end byte among them, all 255 are returned.
    const auto bytes = read(address, TextReadSize);
    std::string value;
    for (auto byte : bytes) {
      if (byte == 0x00 || byte == 0x0F) break;
      value += static_cast<char>(byte);
    }
    return value;
  }
  // Sends the first size bytes of value, the low ones on a little-endian machine, so size may be
  // at most 4. It is const because the object itself does not change, just the other process.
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
  // In C++ the remainder takes the sign of the dividend: -1 % 18 is -1. Adding the modulus and
  // reducing again gives 17, so the result lies in 0 to modulus - 1 for a positive modulus.
  return ((value % modulus) + modulus) % modulus;
}

// Every field of the memory map against the state.
void ExpectMemoryMatches(const Memory& memory, const json& state, const Layout& at) {
  const json& player = state["player"];
  const std::uint32_t p = memory.u32(at.playerPointer);
  // The state reports where the block is now, so a stale pointer cell fails here before its fields
  // are compared.
  EXPECT_EQ(p, state["memory"]["player_block"]);
  // Negative offsets wrap as unsigned numbers, so -16 lands 16 bytes below p.
  auto cell = [p](std::int32_t offset) { return p + static_cast<std::uint32_t>(offset); };
  EXPECT_EQ(memory.u32(cell(at.playerX)), player["x"]);
  EXPECT_EQ(memory.u32(cell(at.playerY)), player["y"]);
  EXPECT_EQ(memory.u32(cell(at.playerZ)), player["z"]);
  EXPECT_EQ(memory.u32(cell(at.playerId)), player["id"]);
  EXPECT_EQ(memory.u32(cell(at.playerHp)), player["hp"]);
  EXPECT_EQ(memory.u32(cell(at.playerMp)), player["mp"]);
  EXPECT_EQ(memory.u32(at.ownId), player["id"]);
  EXPECT_EQ(memory.u32(at.cap), player["cap"]);
  EXPECT_EQ(memory.u32(at.maxHp), player["max_hp"]);
  EXPECT_EQ(memory.u32(at.maxMp), player["max_mp"]);
  EXPECT_EQ(memory.u32(at.target), state["target_cell"]);
  EXPECT_EQ(memory.u32(at.goToX), state["goto"]["x"]);
  EXPECT_EQ(memory.u32(at.goToY), state["goto"]["y"]);
  EXPECT_EQ(memory.u32(at.goToZ), state["goto"]["z"]);
  EXPECT_EQ(memory.u32(at.seeId), state["see_id"]);
  EXPECT_EQ(memory.text(at.statusText), state["status_text"]);

  // The last record scanned, inclusive, so 151 records are looked at. The state's indexes must
  // stay below 150, which means record 150 has to be empty.
  constexpr int SelfScanLast = 150;
  std::vector<bool> used(SelfScanLast + 1, false);
  for (const auto& creature : state["creatures"]) {
    const int index = creature["index"];
    // Guards the access to used below. An ASSERT leaves just this function, so the caller goes on.
    ASSERT_GE(index, 0);
    ASSERT_LT(index, 150);
    used[static_cast<std::size_t>(index)] = true;
    const std::uint32_t record = at.creature(index);
    auto field = [record](std::int32_t offset) {
      return record + static_cast<std::uint32_t>(offset);
    };
    SCOPED_TRACE(creature.dump());
    EXPECT_EQ(memory.u32(field(at.creatureId)), creature["id"]);
    EXPECT_EQ(memory.text(field(at.creatureName)), creature["name"]);
    EXPECT_EQ(memory.u32(field(at.creatureX)), creature["x"]);
    EXPECT_EQ(memory.u32(field(at.creatureY)), creature["y"]);
    EXPECT_EQ(memory.u32(field(at.creatureZ)), creature["z"]);
    EXPECT_EQ(memory.u32(field(at.creatureType)), creature["type"]);
    EXPECT_EQ(memory.u32(field(at.creatureHealth)), creature["health"]);
    EXPECT_EQ(memory.u32(field(at.creatureVisible)), creature["visible"].get<bool>() ? 1u : 0u);
    // The state gives walking and light under player and not per creature, so they can be compared
    // for the player's own record alone.
    if (creature["self"].get<bool>()) {
      EXPECT_EQ(memory.u8(field(at.creatureWalking)), player["walking"].get<bool>() ? 1 : 0);
      EXPECT_EQ(memory.u32(field(at.creatureLight)), player["light"]);
      EXPECT_EQ(memory.u32(field(at.creatureLightColour)), player["light_color"]);
    }
  }
  for (int index = 0; index <= SelfScanLast; ++index)
    if (!used[static_cast<std::size_t>(index)]) {
      // Records the state does not list must have id 0; otherwise a scan by id would find a
      // creature that is gone.
      EXPECT_EQ(memory.u32(at.creature(index) + static_cast<std::uint32_t>(at.creatureId)), 0u)
          << index;
    }

  std::vector<bool> open(static_cast<std::size_t>(at.containerCount), false);
  for (const auto& container : state["containers"]) {
    const int number = container["number"];
    // The number indexes both this vector and the record list, so it must lie below
    // containerCount.
    open[static_cast<std::size_t>(number)] = true;
    const std::uint32_t record = at.container(number);
    EXPECT_EQ(memory.text(record + static_cast<std::uint32_t>(at.containerName)),
              container["name"]);
    EXPECT_EQ(memory.u32(record + static_cast<std::uint32_t>(at.containerVolume)),
              container["volume"]);
    const auto& items = container["items"];
    // Fatal, because with a different count the slots below would be compared against items that
    // do not belong to them.
    ASSERT_EQ(memory.u32(record + static_cast<std::uint32_t>(at.containerItemCount)), items.size());
    for (std::size_t k = 0; k < items.size(); ++k) {
      const std::uint32_t slot = at.containerSlot(number, static_cast<int>(k));
      EXPECT_EQ(memory.u32(slot + static_cast<std::uint32_t>(at.itemId)), items[k]["id"]);
      EXPECT_EQ(memory.u32(slot + static_cast<std::uint32_t>(at.itemCount)), items[k]["count"]);
    }
  }
  for (int c = 0; c < at.containerCount; ++c)
    if (!open[static_cast<std::size_t>(c)]) {
      // Volume 0 is what marks a container as closed; its name and slots are not looked at.
      EXPECT_EQ(memory.u32(at.container(c) + static_cast<std::uint32_t>(at.containerVolume)), 0u)
          << c;
    }

  auto slotId = [&](int number) {
    // The key has to exist even for an empty slot, whose value is then null and counts as item id
    // 0, the value the cell holds.
    const json& slot = state["equipment"]["slots"][std::to_string(number)];
    return slot.is_null() ? 0u : slot["id"].get<std::uint32_t>();
  };
  EXPECT_EQ(memory.u32(at.leftHand), slotId(at.leftHandNumber));
  EXPECT_EQ(memory.u32(at.ring), slotId(at.ringNumber));
  EXPECT_EQ(memory.u32(at.ammo), slotId(at.ammoNumber));
}

// The player's tile, found the way the victim tracker finds it: thing 1 is the player.
int FindPlayerTile(const Memory& memory, std::uint32_t playerId, const Layout& at) {
  const std::uint32_t ring = memory.u32(at.mapPointer);
  // Takes the whole ring in one read, 2016 * 172 = 346,752 bytes. The search then works on one
  // copy and needs no further call per tile.
  const auto bytes = memory.read(ring, static_cast<std::size_t>(at.tileCount) * at.tileStride);
  auto cell = [&](std::size_t offset) {
    return static_cast<std::uint32_t>(bytes[offset] | bytes[offset + 1] << 8 |
                                      bytes[offset + 2] << 16 | bytes[offset + 3] << 24);
  };
  // The offset of thing 1 within a tile: 4 + 12 = 16. Its id is then at byte 16 and its data at
  // byte 20.
  const auto thing1 = static_cast<std::size_t>(at.things) + at.thingStride;
  for (int t = 0; t < at.tileCount; ++t) {
    const std::size_t tile = static_cast<std::size_t>(t) * at.tileStride;
    // The count is tested first so that an entry beyond the tile's count is not taken for the
    // player. The creature marker is tested as well, since the data of another thing could happen
    // to equal the id.
    if (cell(tile + static_cast<std::size_t>(at.thingCount)) >= 2 &&
        cell(tile + thing1 + static_cast<std::size_t>(at.thingId)) == at.creatureThing &&
        cell(tile + thing1 + static_cast<std::size_t>(at.thingData)) == playerId)
      return t;
  }
  // No tile has this index, so the caller's comparison with the expected index fails.
  return -1;
}

TEST(ClientLayoutTable, HoldsTheGameClientsNumbers) {
  // Needs no display and no running client. A failure does not say which field differs.
  EXPECT_TRUE(PracticeClientTable == GameClient) << "the practice client's layout table differs";
  // Spot checks of the address rules at the ends of the ranges.
  EXPECT_EQ(L::CreatureAt(250), 0x5D0108u);
  // 0x5C68B0 + 150 * 156 = 0x5CC418, the record just after the last index a creature may have in
  // the checks above.
  EXPECT_EQ(L::CreatureAt(150), 0x5CC418u);
  EXPECT_EQ(L::ContainerAt(10), 0x5D0110u);
  // One whole container record of 492, then 60 bytes to its slots, then two slots of 12.
  EXPECT_EQ(L::ContainerSlotAt(1, 2), 0x5CEDD8u + 492 + 60 + 24);
  // Three tiles of 172, then 4 bytes to the first thing and 12 over it.
  EXPECT_EQ(L::ThingAt(L::TileAt(0x1000, 3), 1), 0x1000u + 3 * 172 + 16);
}

// Starts a fresh practice client for each test, so a test may unmap memory or end the process
// without affecting the next.
class LayoutTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The skip leaves SetUp and GoogleTest then passes over the test body, so no test meets the
    // null client and memory.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
    vandrel::test::PracticeClientOptions options;
    options.scenarioText = WideRoom;
    options.speed = 8;
    client = std::make_unique<PracticeClient>(options);
    // Needs the process id, so the client has to be started first.
    memory = std::make_unique<Memory>(client->pid());
  }
  // Walks the way the bot asks: destination cells, then the walking flag of the own record.
  json walkTo(int x, int y) {
    const json state = client->state();
    // Asked for on each walk rather than fixed, so the flag goes into the record the client uses
    // for the player at that moment.
    const int self = state["player"]["index"];
    memory->write(G.creature(self) + static_cast<std::uint32_t>(G.creatureWalking), 1, 1);
    memory->write(G.goToX, static_cast<std::uint32_t>(x), 4);
    memory->write(G.goToY, static_cast<std::uint32_t>(y), 4);
    // A single byte, as the bot writes it; the other three bytes of the cell keep their value.
    memory->write(G.goToZ, 7, 1);
    return vandrel::test::WaitForState(
        *client,
        [&](const json& s) {
          // Waits for the position and for the end of the walk together. The player can stand on
          // the target square while the flag is still set, and a check made then could catch the
          // client in between.
          return s["player"]["x"] == x && s["player"]["y"] == y &&
                 !s["player"]["walking"].get<bool>();
        },
        20s);
  }
  // Compares all of memory with the state while the world stands still. The state and the memory
  // are fetched by many separate calls, and without the pause a step between two of them would
  // look like a layout error.
  void checkPaused() {
    client->checked({{"cmd", "pause"}, {"on", true}});
    // Leaves time for an update of the memory already under way when the pause was answered.
    std::this_thread::sleep_for(60ms);
    const json state = client->state();
    // The same checks run through both tables. The written-out numbers are independent of the
    // practice client's constants, so a wrong constant cannot confirm itself.
    for (const Layout* layout : {&GameClient, &PracticeClientTable}) {
      SCOPED_TRACE(layout == &GameClient ? "game client's numbers" : "practice client's table");
      checkTiles(state, *layout);
      ExpectMemoryMatches(*memory, state, *layout);
    }
    // An ASSERT in the two helpers returns to this function and not out of it, so the world is
    // resumed after a mismatch as well.
    client->checked({{"cmd", "pause"}, {"on", false}});
  }
  void checkTiles(const json& state, const Layout& at) {
    const auto& player = state["player"];
    const int tile = FindPlayerTile(*memory, player["id"], at);
    const int x = player["x"], y = player["y"], z = player["z"];
    // At the start, 104,104,7 gives 7 * 252 + 6 * 18 + 14 = 1886. After the walks, 135,122,7 gives
    // 7 * 252 + 10 * 18 + 9 = 1953.
    EXPECT_EQ(tile,
              Wrap(z, 8) * at.layerTiles + Wrap(y, at.rows) * at.columns + Wrap(x, at.columns));
    // The square two to the west, found by the tracker's wrap rule, holds what the client says.
    const int column = tile % at.columns, row = (tile % at.layerTiles) / at.columns;
    // Wraps inside the row: from column 1 two to the west is column 17 of the same row. Plain
    // subtraction from the index would land in the row before.
    const int west =
        (tile / at.layerTiles) * at.layerTiles + row * at.columns + Wrap(column - 2, at.columns);
    // The client is asked by world coordinates, so its answer does not depend on the index worked
    // out here.
    const auto things =
        client->checked({{"cmd", "tile"}, {"x", x - 2}, {"y", y}, {"z", z}})["things"];
    const std::uint32_t address = at.tile(memory->u32(at.mapPointer), west);
    // Fatal, since the loop below needs both lists to be equally long. The order of the things has
    // to match too.
    ASSERT_EQ(memory->u32(address + static_cast<std::uint32_t>(at.thingCount)), things.size());
    for (std::size_t k = 0; k < things.size(); ++k) {
      const std::uint32_t thing = address + static_cast<std::uint32_t>(at.things) +
                                  at.thingStride * static_cast<std::uint32_t>(k);
      EXPECT_EQ(memory->u32(thing + static_cast<std::uint32_t>(at.thingId)), things[k]["id"]);
      EXPECT_EQ(memory->u32(thing + static_cast<std::uint32_t>(at.thingData)), things[k]["data"]);
    }
  }

  // The tests act and read through the written-out numbers, so they use the client as a program
  // without its headers would.
  static constexpr const Layout& G = GameClient;
  // Pointers, because SetUp may skip before there is a process to start or read.
  std::unique_ptr<PracticeClient> client;
  std::unique_ptr<Memory> memory;
};

TEST_F(LayoutTest, MemoryMatchesTheWorldAfterWalksThatWrapTheRing) {
  checkPaused();
  // The column goes from 104 % 18 = 14 to 135 % 18 = 9 and passes from 17 to 0 twice, at x 108 and
  // 126.
  walkTo(135, 104); // 31 columns east: the ring's columns wrap
  checkPaused();
  // The row goes from 104 % 14 = 6 to 122 % 14 = 10 and starts again from 0 at y 112.
  walkTo(135, 122); // 18 rows south, round the wall
  checkPaused();
  // These three cells have not been set by the scenario. Changing them while the client runs lets
  // the next comparison cover them with values other than empty.
  client->checked({{"cmd", "set_see_id"}, {"value", 1386}});
  client->checked({{"cmd", "set_status"}, {"text", "First go upstairs."}});
  client->checked({{"cmd", "set_slot"}, {"slot", "ring"}, {"id", 2207}});
  checkPaused();
  EXPECT_EQ(memory->text(G.statusText), "First go upstairs.");
}

TEST_F(LayoutTest, PointerFollowsAMovedPlayerBlock) {
  // Kept so that the old place can be examined after the move.
  const std::uint32_t before = memory->u32(G.playerPointer);
  const json moved = client->checked({{"cmd", "move_block"}});
  const std::uint32_t after = moved["player_block"];
  EXPECT_NE(after, before);
  // The pointer cell is polled, as it may change a little after the answer. The reads below rely
  // on the move having reached memory.
  EXPECT_TRUE(vandrel::test::WaitUntil([&] { return memory->u32(G.playerPointer) == after; }, 2s));
  EXPECT_EQ(memory->u32(after + static_cast<std::uint32_t>(G.playerX)), 104u);
  // The old block stays mapped but is cleared, so a reader that kept the old address gets zeros
  // and no failed read.
  EXPECT_EQ(memory->u32(before + static_cast<std::uint32_t>(G.playerX)), 0u);
  checkPaused();
}

TEST_F(LayoutTest, FaultSwitches) {
  client->checked({{"cmd", "unmap"}, {"region", "cells"}});
  // The target cell lies in the region just removed, so the read fails and Memory turns that into
  // an exception.
  EXPECT_THROW(memory->u32(G.target), std::runtime_error);
  // The player pointer belongs to another region and must still be readable, which shows that the
  // command removed one region and not the image.
  EXPECT_EQ(memory->u32(G.playerPointer), client->state()["memory"]["player_block"]);
  client->checked({{"cmd", "close_window"}});
  EXPECT_TRUE(
      vandrel::test::WaitUntil([&] { return !client->state()["window_open"].get<bool>(); }, 2s));
  // Closing the window must not end the process; it goes on answering state requests.
  EXPECT_TRUE(client->running());
  // The answer is not looked at; the test waits for the process to end instead.
  client->command({{"cmd", "exit"}, {"code", 5}});
  EXPECT_TRUE(vandrel::test::WaitUntil([&] { return !client->running(); }, 3s));
  ASSERT_TRUE(client->exitStatus());
  // The value is a raw wait status with the exit code packed inside, so it needs the macro;
  // comparing it directly with 5 would fail.
  EXPECT_EQ(WEXITSTATUS(*client->exitStatus()), 5);
}

// Right clicks at the point the bot computes from the window's outer rectangle, and keys, as
// synthetic X events.
TEST_F(LayoutTest, CentreRuleHitsThePlayersSquareAndItsNeighbours) {
  using namespace vandrel::practice::testing;
  const std::uint32_t window = client->windowId();
  const auto size = WindowSize(window);
  ASSERT_TRUE(size);
  // The outer rectangle is taken as 5 wider and 30 shorter than the reported window size, and the
  // centre is computed from these numbers.
  const int w = size->first + 5, h = size->second - 30;
  const int cx = static_cast<int>(std::nearbyint((w - 175) / 2.0));
  // nearbyint rounds halves to the even number in the default rounding mode. A height of 600 gives
  // h = 570 and (570 - 145) / 2 = 212.5, which becomes 212, where std::round would give 213.
  const int cy = static_cast<int>(std::nearbyint((h - 145) / 2.0));
  struct Case {
    // Pixel offsets from the centre. A square is 32 pixels wide, so each case other than the first
    // lands exactly one square away.
    int dx, dy;
  } cases[] = {{0, 0}, {-32, 0}, {32, 0}, {0, -32}, {0, 32}};
  // Taken before the first click so that older events are not mistaken for it.
  std::uint64_t since = client->state()["last_event"];
  for (const auto& c : cases) {
    ASSERT_TRUE(SendRightClick(window, cx + c.dx, cy + c.dy));
    // Accepts the release and not the press, so the next click is not sent until this one is
    // complete.
    const auto event = vandrel::test::WaitForEvent(
        *client, [](const json& e) { return e["kind"] == "click" && !e["down"].get<bool>(); }, 3s,
        since);
    ASSERT_TRUE(event) << "no click arrived";
    // Moves the starting point past this release; otherwise the next round would find the same
    // event again.
    since = (*event)["n"];
    // The event reports squares relative to the player, so -32 pixels has to arrive as -1.
    EXPECT_EQ((*event)["dx"], c.dx / 32);
    EXPECT_EQ((*event)["dy"], c.dy / 32);
  }
  // One step south from the starting row, 104 to 105, shows that key events arrive as well as
  // clicks.
  ASSERT_TRUE(SendArrowDown(window));
  vandrel::test::WaitForState(
      *client, [](const json& s) { return s["player"]["y"] == 105; }, 3s);
}

} // namespace

// The Windows practice client from outside, as the bot meets it: its memory read with
// ReadProcessMemory at the client's own addresses (written out here as the client's memory
// map gives them), its packet.dll, its window messages and its fault switches.
#include "PracticeClientProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using vandrel::test::PracticeClientProcess;
using namespace std::chrono_literals;

// The game client's memory map.
constexpr std::uint32_t PlayerPointer = 0x4BC2F0;
// These are addresses of the values themselves, while PlayerPointer and MapPointer hold the
// address of a block that has to be looked up first.
constexpr std::uint32_t TargetId = 0x5C681C, Cap = 0x5C6820, MaxMp = 0x5C6828, MaxHp = 0x5C6844;
constexpr std::uint32_t PlayerId = 0x5C684C;
constexpr std::uint32_t GoToZ = 0x5C6888, GoToY = 0x5C688C, GoToX = 0x5C6890;
constexpr std::uint32_t SeeId = 0x71C630, StatusText = 0x71DBE0;
// The list holds 151 records, index 0 to 150, of 156 bytes.
constexpr std::uint32_t CreatureList = 0x5C68B0, CreatureStride = 156;
constexpr std::uint32_t ContainerList = 0x5CEDD8, ContainerStride = 492;
constexpr std::uint32_t LeftHand = 0x5CED9C, Ring = 0x5CEDBC, Ammo = 0x5CEDCC;
// 2016 tiles are 8 floors of 14 rows of 18 columns. A tile of 172 bytes is a four-byte count
// followed by room for 14 things of 12 bytes.
constexpr std::uint32_t MapPointer = 0x5D4C20, TileStride = 172, TileCount = 2016;

// The tests rely on values in this text: the start square 104,104,7, cap 350, the monster named
// Rat, and floor that can be walked as far as x=135 and y=119. Containers 0 and 2 are open with 1
// left closed between them, so a wrong container stride or a stale record shows up.
const char* const WideRoom = R"(name wide room
floor 7 100 100
##############################################
#............................................#
#............................................#
#............................................#
#............................................#
#............................................#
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
#............................................#
#............................................#
#............................................#
##############################################
end
player "Layout Knight" x=104 y=104 z=7 hp=150 maxhp=180 mp=20 maxmp=60 cap=350 index=7
npc Sam x=106 y=104 z=7 wander=0
character "Other Player" x=110 y=106 z=7
monster Rat x=108 y=108 z=7 hp=20 wander=0 body=3073
container 0 Backpack id=1988 volume=20 items=2120,2006:7,2148:57,1987[2152:2]
container 2 "Dead Rat" id=3073 volume=5 items=3976:3
slot ammo 2543:30
slot left 2389:3
option attack=100000
)";

// Reads and writes another process through its handle. Nothing is cached, so two calls can see
// different moments unless the world is paused. Apart from readable, a failed or partial transfer
// throws, which fails the test instead of comparing garbage.
class Memory {
public:
  explicit Memory(HANDLE process) : process_(process) {}
  // Probes four bytes and reports failure as false, for tests that expect an address to be gone. A
  // partial copy counts as unreadable.
  bool readable(std::uint32_t address) const {
    std::uint32_t value = 0;
    SIZE_T got = 0;
    // The address is widened as an unsigned number before it becomes a pointer, so one above
    // 0x7FFFFFFF is not sign-extended in a 64-bit test program.
    return ReadProcessMemory(process_, reinterpret_cast<LPCVOID>(std::uintptr_t{address}), &value,
                             4, &got) &&
           got == 4;
  }
  std::vector<std::uint8_t> read(std::uint32_t address, std::size_t size) const {
    std::vector<std::uint8_t> bytes(size);
    SIZE_T got = 0;
    // The address in the error text is decimal: 0x4BC2F0 appears as 4965104.
    if (!ReadProcessMemory(process_, reinterpret_cast<LPCVOID>(std::uintptr_t{address}),
                           bytes.data(), size, &got) ||
        got != size)
      throw std::runtime_error("cannot read " + std::to_string(address));
    return bytes;
  }
  std::uint32_t u32(std::uint32_t address) const {
    const auto b = read(address, 4);
    // Lowest byte first: F0 C2 4B 00 gives 0x4BC2F0. The top byte is made unsigned before the
    // shift, because 0x80 or more would not fit a signed int.
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  }
  std::uint8_t u8(std::uint32_t address) const { return read(address, 1)[0]; }
  // Ends at the first 0x00 or 0x0F, at most 255 bytes.
  std::string text(std::uint32_t address) const {
    std::string value;
    // All 255 bytes are fetched before the end is looked for, so they must all be readable even
    // when the text is short. For a creature name this runs past its 156-byte record into what
    // follows, which does no harm as long as the name has its end byte.
    for (auto byte : read(address, 255)) {
      if (byte == 0x00 || byte == 0x0F) break;
      value += static_cast<char>(byte);
    }
    return value;
  }
  void write(std::uint32_t address, std::uint32_t value, std::size_t size) const {
    SIZE_T put = 0;
    // Copies the lowest `size` bytes of the value, as the platform is little-endian. Size must not
    // exceed 4, and a smaller one leaves the remaining bytes of the target cell as they were.
    if (!WriteProcessMemory(process_, reinterpret_cast<LPVOID>(std::uintptr_t{address}), &value,
                            size, &put) ||
        put != size)
      throw std::runtime_error("cannot write " + std::to_string(address));
  }

private:
  // Borrowed and not closed here, so the PracticeClientProcess that owns it must outlive this
  // object.
  HANDLE process_;
};

std::uint32_t Creature(int index) {
  // Creature(1) is 0x5C68B0 + 156 = 0x5C694C.
  return CreatureList + CreatureStride * static_cast<std::uint32_t>(index);
}
std::uint32_t Container(int number) {
  return ContainerList + ContainerStride * static_cast<std::uint32_t>(number);
}
int Wrap(int value, int modulus) {
  // The % operator keeps the sign of a negative value, so the modulus is added and the remainder
  // taken again: Wrap(-2, 18) is 16, and Wrap(104, 18) stays 14.
  return ((value % modulus) + modulus) % modulus;
}

// Compares the client's own account of its world with the raw cells. Both must describe the same
// moment, so call it with the world paused.
void ExpectMemoryMatches(const Memory& memory, const json& state) {
  const json& player = state["player"];
  // The pointer leads to x, and the other fields lie below it at falling addresses. The four bytes
  // at p - 12 are not compared.
  const std::uint32_t p = memory.u32(PlayerPointer);
  EXPECT_EQ(p, state["memory"]["player_block"]);
  EXPECT_EQ(memory.u32(p), player["x"]);
  EXPECT_EQ(memory.u32(p - 4), player["y"]);
  EXPECT_EQ(memory.u32(p - 8), player["z"]);
  EXPECT_EQ(memory.u32(p - 16), player["id"]);
  EXPECT_EQ(memory.u32(p - 20), player["hp"]);
  EXPECT_EQ(memory.u32(p - 24), player["mp"]);
  EXPECT_EQ(memory.u32(PlayerId), player["id"]);
  EXPECT_EQ(memory.u32(Cap), player["cap"]);
  EXPECT_EQ(memory.u32(MaxHp), player["max_hp"]);
  EXPECT_EQ(memory.u32(MaxMp), player["max_mp"]);
  EXPECT_EQ(memory.u32(TargetId), state["target_cell"]);
  EXPECT_EQ(memory.u32(GoToX), state["goto"]["x"]);
  EXPECT_EQ(memory.u32(GoToY), state["goto"]["y"]);
  EXPECT_EQ(memory.u32(GoToZ), state["goto"]["z"]);
  EXPECT_EQ(memory.u32(SeeId), state["see_id"]);
  EXPECT_EQ(memory.text(StatusText), state["status_text"]);

  // Marks the records the state names, so that the rest can be checked for being empty afterwards.
  std::vector<bool> used(151, false);
  for (const auto& creature : state["creatures"]) {
    const int index = creature["index"];
    // These two end the function on a bad index, before it is used to write into the vector.
    ASSERT_GE(index, 0);
    ASSERT_LE(index, 150);
    used[static_cast<std::size_t>(index)] = true;
    const std::uint32_t record = Creature(index);
    SCOPED_TRACE(creature.dump());
    EXPECT_EQ(memory.u32(record), creature["id"]);
    EXPECT_EQ(memory.text(record + 4), creature["name"]);
    EXPECT_EQ(memory.u32(record + 36), creature["x"]);
    EXPECT_EQ(memory.u32(record + 40), creature["y"]);
    EXPECT_EQ(memory.u32(record + 44), creature["z"]);
    EXPECT_EQ(memory.u32(record + 96), creature["type"]);
    EXPECT_EQ(memory.u32(record + 132), creature["health"]);
    EXPECT_EQ(memory.u32(record + 140), creature["visible"].get<bool>() ? 1u : 0u);
    // The walking byte is compared for the own creature alone. It is the same byte that walkTo
    // sets.
    if (creature["self"].get<bool>()) {
      EXPECT_EQ(memory.u8(record + 76), player["walking"].get<bool>() ? 1 : 0);
    }
  }
  for (int index = 0; index <= 150; ++index)
    if (!used[static_cast<std::size_t>(index)]) {
      // An unused record is recognised by id 0, so a creature that left without being cleared
      // fails here.
      EXPECT_EQ(memory.u32(Creature(index)), 0u) << index;
    }

  std::vector<bool> open(11, false);
  for (const auto& container : state["containers"]) {
    const int number = container["number"];
    open[static_cast<std::size_t>(number)] = true;
    const std::uint32_t record = Container(number);
    EXPECT_EQ(memory.text(record + 16), container["name"]);
    EXPECT_EQ(memory.u32(record + 48), container["volume"]);
    const auto& items = container["items"];
    // A wrong count ends the comparison here, before slots are read that may not correspond to the
    // items.
    ASSERT_EQ(memory.u32(record + 56), items.size());
    for (std::size_t k = 0; k < items.size(); ++k) {
      // Slots start at offset 60 and are 12 bytes apart, so slot 2 is at offset 84. The last four
      // bytes of a slot are not compared.
      const std::uint32_t slot = record + 60 + 12 * static_cast<std::uint32_t>(k);
      EXPECT_EQ(memory.u32(slot), items[k]["id"]);
      EXPECT_EQ(memory.u32(slot + 4), items[k]["count"]);
    }
  }
  for (int c = 0; c < 11; ++c)
    if (!open[static_cast<std::size_t>(c)]) {
      // A closed container is recognised by volume 0. Its other fields are not checked and may
      // hold anything.
      EXPECT_EQ(memory.u32(Container(c) + 48), 0u) << c;
    }

  auto slotId = [&](const char* name) {
    // The state reports an empty slot as null where memory holds 0.
    return state["equipment"][name].is_null() ? 0u
                                              : state["equipment"][name]["id"].get<std::uint32_t>();
  };
  EXPECT_EQ(memory.u32(LeftHand), slotId("left_hand"));
  EXPECT_EQ(memory.u32(Ring), slotId("ring"));
  EXPECT_EQ(memory.u32(Ammo), slotId("ammo"));
}

// Each test gets its own client process with the same starting world, so changes made by one test
// do not reach another.
class PracticeClientWin32Test : public ::testing::Test {
protected:
  void SetUp() override {
    vandrel::test::PracticeClientOptions options;
    options.scenarioText = WideRoom;
    options.speed = 8;
    client = std::make_unique<PracticeClientProcess>(options);
    // Needs the handle of the started process, so the client has to be created first.
    memory = std::make_unique<Memory>(client->process());
  }

  // Walks the way the bot asks: destination cells, then the walking flag of the own record.
  void walkTo(int x, int y) {
    // The own record can be at any index, so it is taken from the state and not assumed.
    const int self = client->state()["player"]["index"];
    // The walking flag is written last, so a client that sees it set finds the complete
    // destination and not a mix of old and new cells. The floor is written as a single byte.
    memory->write(GoToX, static_cast<std::uint32_t>(x), 4);
    memory->write(GoToY, static_cast<std::uint32_t>(y), 4);
    memory->write(GoToZ, 7, 1);
    memory->write(Creature(self) + 76, 1, 1);
    // Arrival needs both the right square and a cleared flag, so the next step does not start
    // while the walk is still being finished. A walk that does not arrive in time throws and fails
    // the test.
    vandrel::test::WaitForState(
        *client,
        [&](const json& s) {
          return s["player"]["x"] == x && s["player"]["y"] == y &&
                 !s["player"]["walking"].get<bool>();
        },
        30s);
  }

  // With the world paused: every field, and the player's square found in the tile ring.
  void checkPaused() {
    // State and memory are fetched by separate calls, so the world has to stand still from before
    // the first to after the last. The sleep leaves time for changes already under way to land.
    client->checked({{"cmd", "pause"}, {"on", true}});
    Sleep(60);
    const json state = client->state();
    ExpectMemoryMatches(*memory, state);
    const auto& player = state["player"];
    const int x = player["x"], y = player["y"], z = player["z"];
    const std::uint32_t ring = memory->u32(MapPointer);
    // Takes the whole ring, 346752 bytes, in one copy, so the search below needs no further calls
    // into the process.
    const auto tiles = memory->read(ring, TileCount * TileStride);
    // Takes a byte offset into the copy, not a tile number.
    auto cell = [&](std::size_t at) {
      return tiles[at] | tiles[at + 1] << 8 | tiles[at + 2] << 16 |
             static_cast<std::uint32_t>(tiles[at + 3]) << 24;
    };
    // A floor is 14 * 18 = 252 tiles. At the start square 104,104,7 this gives 7 * 252 + 6 * 18 +
    // 14 = 1886, and at 135,119,7 it gives 1764 + 126 + 9 = 1899.
    const int expected = Wrap(z, 8) * 252 + Wrap(y, 14) * 18 + Wrap(x, 18);
    int found = -1;
    // The second thing on a tile has its id at 4 + 12 = 16 and its data at 20. The player is found
    // by id 99 with his own id as data, and just in that second place. Without a match found stays
    // -1 and the comparison fails.
    for (std::size_t t = 0; t < TileCount && found < 0; ++t)
      if (cell(t * TileStride) >= 2 && cell(t * TileStride + 16) == 99 &&
          cell(t * TileStride + 20) == player["id"])
        found = static_cast<int>(t);
    EXPECT_EQ(found, expected);
    const auto things =
        client->checked({{"cmd", "tile"}, {"x", x - 2}, {"y", y}, {"z", z}})["things"];
    // The column is wrapped anew instead of subtracting 2 from the tile found: from column 0 or 1
    // the square two to the west is at the far end of the same row, not in the row before.
    const std::size_t west =
        static_cast<std::size_t>(Wrap(z, 8) * 252 + Wrap(y, 14) * 18 + Wrap(x - 2, 18)) *
        TileStride;
    ASSERT_EQ(cell(west), things.size());
    for (std::size_t k = 0; k < things.size(); ++k) {
      EXPECT_EQ(cell(west + 4 + 12 * k), things[k]["id"]);
      EXPECT_EQ(cell(west + 8 + 12 * k), things[k]["data"]);
    }
    // The world must run again, or a walkTo that follows would wait in vain.
    client->checked({{"cmd", "pause"}, {"on", false}});
  }

  std::unique_ptr<PracticeClientProcess> client;
  // Declared after client and so destroyed before it, while the handle it borrows is still held.
  std::unique_ptr<Memory> memory;
};

TEST_F(PracticeClientWin32Test, StartLineNamesItsPipesAndWindowAndQuitEndsIt) {
  const json& hello = client->startLine();
  EXPECT_EQ(hello["pid"], client->pid());
  // The process id is part of both pipe names, which keeps clients that run at the same time
  // apart.
  EXPECT_EQ(hello["control"],
            "\\\\.\\pipe\\vandrel-practice-control-" + std::to_string(client->pid()));
  EXPECT_EQ(hello["packet"],
            "\\\\.\\pipe\\vandrel-practice-packet-" + std::to_string(client->pid()));
  char title[64] = {};
  GetWindowTextA(client->window(), title, sizeof title);
  EXPECT_STREQ(title, "Tibianic (practice)");
  DWORD owner = 0;
  GetWindowThreadProcessId(client->window(), &owner);
  EXPECT_EQ(owner, client->pid());
  RECT inner{};
  // Measures the drawing area without frame and title bar. Its left and top are 0.
  GetClientRect(client->window(), &inner);
  EXPECT_EQ(inner.right - inner.left, 800);
  EXPECT_EQ(inner.bottom - inner.top, 600);

  // Compared as a whole, so an extra field in the answer would fail too. The process ends some
  // time after answering, hence the wait before the exit code is read.
  EXPECT_EQ(client->command({{"cmd", "quit"}}), json({{"ok", true}}));
  EXPECT_TRUE(vandrel::test::WaitUntil([&] { return !client->running(); }, 5s));
  EXPECT_EQ(client->exitCode(), 0u);
}

TEST_F(PracticeClientWin32Test, MemoryMatchesTheWorldAfterWalksThatWrapTheRing) {
  checkPaused();
  // Column 104 % 18 = 14 becomes 135 % 18 = 9, passing column 0 at x=108 and again at x=126.
  walkTo(135, 104); // 31 columns east: the ring's columns wrap
  checkPaused();
  // Row 104 % 14 = 6 becomes 119 % 14 = 7, passing row 0 at y=112.
  walkTo(135, 119); // 15 rows south: the rows wrap
  checkPaused();
  client->checked({{"cmd", "set_see_id"}, {"value", 1386}});
  client->checked({{"cmd", "set_status"}, {"text", "First go upstairs."}});
  client->checked({{"cmd", "set_slot"}, {"slot", "ring"}, {"id", 2207}});
  checkPaused();
  // checkPaused shows that state and memory agree. These literals also show that the commands took
  // effect, since both sides could agree on an old value.
  EXPECT_EQ(memory->text(StatusText), "First go upstairs.");
  EXPECT_EQ(memory->u32(SeeId), 1386u);
  EXPECT_EQ(memory->u32(Ring), 2207u);
}

TEST_F(PracticeClientWin32Test, PointerFollowsAMovedPlayerBlock) {
  const std::uint32_t before = memory->u32(PlayerPointer);
  // The new block has to hold the start x of 104, while the old address stays readable and gives
  // 0. A reader that keeps the old pointer would therefore get zeros and no error, so the pointer
  // must be read again each time.
  const std::uint32_t after = client->checked({{"cmd", "move_block"}})["player_block"];
  EXPECT_NE(after, before);
  EXPECT_EQ(memory->u32(PlayerPointer), after);
  EXPECT_EQ(memory->u32(after), 104u);
  EXPECT_EQ(memory->u32(before), 0u);
}

TEST_F(PracticeClientWin32Test, PacketLibraryDeliversFramesToTheClientOfThatProcess) {
  const std::string path = PracticeClientProcess::PracticeFolder() + "\\packet.dll";
  // With this flag and a full path, Windows looks for the library's own dependencies in the
  // library's folder instead of the test program's.
  HMODULE library = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(library, nullptr) << path;
  using SendPacket =
      std::uint32_t(__stdcall*)(std::uint32_t, const std::uint8_t*, std::uint32_t, std::uint32_t);
  // The step through void* avoids the compiler warning about casting between unlike function
  // types. The type must match the export exactly, as nothing checks it.
  const auto send =
      reinterpret_cast<SendPacket>(reinterpret_cast<void*>(GetProcAddress(library, "SendPacket")));
  ASSERT_NE(send, nullptr);
  const json state = client->state();
  // The id is looked up by name because the scenario does not fix it. 0 means the Rat was not
  // found.
  std::uint32_t rat = 0;
  for (const auto& creature : state["creatures"])
    if (creature["name"] == "Rat") rat = creature["id"];
  ASSERT_NE(rat, 0u);
  // Attack: length 5, opcode 0xA1, the creature id.
  const std::uint8_t attack[] = {5,
                                 0,
                                 0xA1,
                                 static_cast<std::uint8_t>(rat),
                                 static_cast<std::uint8_t>(rat >> 8),
                                 static_cast<std::uint8_t>(rat >> 16),
                                 static_cast<std::uint8_t>(rat >> 24)};
  // Taken before sending, so the packet's event is certain to be numbered above it and earlier
  // events are passed over.
  const std::uint64_t since = state["last_event"];
  EXPECT_EQ(send(client->pid(), attack, 1, 0), 1u);
  const auto event = vandrel::test::WaitForEvent(
      *client, [](const json& e) { return e["kind"] == "packet"; }, 5s, since);
  ASSERT_TRUE(event);
  EXPECT_EQ((*event)["name"], "attack");
  // The frame is followed to its effect: the event names it, the world has the new target, and the
  // memory cell shows it.
  EXPECT_EQ(client->state()["target"], rat);
  EXPECT_EQ(memory->u32(TargetId), rat);
  // No practice client with that process id: refused at once.
  EXPECT_EQ(send(client->pid() + 4000, attack, 1, 0), 0u);
  FreeLibrary(library);
}

// Right clicks at the point the bot works out from the outer rectangle, and an arrow key, sent
// as the bot sends them.
TEST_F(PracticeClientWin32Test, CentreRuleHitsThePlayersSquareAndItsNeighboursAndArrowsWalk) {
  RECT outer{};
  ASSERT_TRUE(GetWindowRect(client->window(), &outer));
  // An outer size of 816 by 639 gives w = 821 and h = 609, so the point is (821 - 175) / 2 = 323
  // across and (609 - 145) / 2 = 232 down. Halves go to the even number under the default rounding
  // mode: 323.5 and 324.5 both become 324.
  const int w = outer.right - outer.left + 5, h = outer.bottom - outer.top - 30;
  const int cx = static_cast<int>(std::nearbyint((w - 175) / 2.0));
  const int cy = static_cast<int>(std::nearbyint((h - 145) / 2.0));
  // Offsets are in pixels, 32 to a square, so dividing by 32 below gives the expected square
  // offset of -1, 0 or 1.
  struct Case {
    int dx, dy;
  } cases[] = {{0, 0}, {-32, 0}, {32, 0}, {0, -32}, {0, 32}};
  std::uint64_t since = client->state()["last_event"];
  for (const auto& c : cases) {
    // Mouse messages carry y in the high 16 bits and x in the low 16: 232 * 65536 + 323 for the
    // example above.
    const LPARAM point = static_cast<LPARAM>((cy + c.dy) * 65536 + (cx + c.dx));
    SendMessageA(client->window(), WM_RBUTTONDOWN, 2, point);
    SendMessageA(client->window(), WM_RBUTTONUP, 2, point);
    // Waits for the release, which skips the event of the press before it.
    const auto event = vandrel::test::WaitForEvent(
        *client, [](const json& e) { return e["kind"] == "click" && !e["down"].get<bool>(); }, 3s,
        since);
    ASSERT_TRUE(event) << "no click arrived";
    // Moves past this click, or the next case would match the same event again.
    since = (*event)["n"];
    EXPECT_EQ((*event)["dx"], c.dx / 32);
    EXPECT_EQ((*event)["dy"], c.dy / 32);
  }
  // The player starts at y=104, so one step down gives the 105 awaited below.
  SendMessageA(client->window(), WM_KEYDOWN, VK_DOWN, 0);
  SendMessageA(client->window(), WM_KEYUP, VK_DOWN, 0);
  vandrel::test::WaitForState(
      *client, [](const json& s) { return s["player"]["y"] == 105; }, 5s);
}

TEST_F(PracticeClientWin32Test, FaultSwitches) {
  // The low pages are freed: reads fail. The client's own ranges are part of its image, which
  // cannot be freed: closed to access, they are no longer written (Wine still reads them).
  client->checked({{"cmd", "unmap"}, {"region", "player"}});
  // The inner read must still succeed: the pointer cell is intact and just the block it leads to
  // is gone.
  EXPECT_FALSE(memory->readable(memory->u32(PlayerPointer)));
  client->checked({{"cmd", "unmap"}, {"region", "cells"}});
  // Changed after the cells were closed, so the world says 123 while the cell, where it can still
  // be read, keeps the 350 of the scenario.
  client->checked({{"cmd", "set_player"}, {"cap", 123}});
  const json state = client->state();
  EXPECT_EQ(state["player"]["cap"], 123);
  for (const auto& region : state["memory"]["regions"])
    EXPECT_EQ(region["mapped"], region["name"] != "cells" && region["name"] != "player") << region;
  if (memory->readable(Cap)) {
    EXPECT_EQ(memory->u32(Cap), 350u);
  }
  client->checked({{"cmd", "close_window"}});
  EXPECT_FALSE(client->state()["window_open"].get<bool>());
  // window() still returns the handle remembered from the start, which no longer names a window.
  // The process has to go on running without it.
  EXPECT_FALSE(IsWindow(client->window()));
  EXPECT_TRUE(client->running());
  // Uses command because checked would throw on the refusal this test wants to see.
  const json bad = client->command({{"cmd", "no_such_command"}});
  EXPECT_FALSE(bad["ok"].get<bool>());
  client->command({{"cmd", "exit"}, {"code", 5}});
  EXPECT_TRUE(vandrel::test::WaitUntil([&] { return !client->running(); }, 5s));
  // Code 5 shows that the process ended through the exit command, not through quit, which gives 0.
  EXPECT_EQ(client->exitCode(), 5u);
}

} // namespace

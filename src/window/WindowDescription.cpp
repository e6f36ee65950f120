/*
 * Describes the main window as constant tables, without creating a window itself. A control's row
 * gives its name, kind and place, and ties it to its data by a pointer to a member of Controls or
 * Bot and to its behaviour by a callback on Features or a WindowAction. Pages group the control
 * tables, and the timer table pairs each task timer with what its tick runs. Window code reads the
 * tables through the functions at the end. Names are the links between rows, so a renamed page or
 * group box must be renamed wherever another row mentions it.
 */
#include "window/WindowDescription.h"

#include "bot/Bot.h"
#include "bot/FeatureStates.h"
#include "window/Features.h"

namespace vandrel::window {

namespace {

constexpr Colour White{255, 255, 255};
constexpr int FrameWidth = 824;
constexpr int FrameHeight = 488;
// Starts 8 pixels right of the button column, which ends at 128, and ends at 816, 8 pixels short
// of the frame's right edge.
constexpr Rect PanelPlace{136, 44, 680, 432};
constexpr int PanelBorder = 2;

// The page area is the panel less its border on every side: 136 + 2 = 138 and 44 + 2 = 46 for the
// corner, 680 - 4 = 676 by 432 - 4 = 428 for the size. The pages' tables are laid out for that
// size, so a change to the panel or its border means moving their controls too.
const FrameStyle TheFrame{
    .width = FrameWidth,
    .height = FrameHeight,
    .frame = {73, 23, 180},
    .hover = {103, 63, 210},
    .pressed = {43, 13, 120},
    .buttonText = White,
    .close = {215, 0, 0},
    .header = {0, 0, 128},
    .headerText = White,
    .panel = White,
    .warningText = {190, 0, 0},
    .warningBackground = {255, 228, 228},
    .font = {"Arial", "Liberation Sans", 11, true},
    .headerFont = {"Arial", "Liberation Sans", 20, true},
    .pageArea = {PanelPlace.x + PanelBorder, PanelPlace.y + PanelBorder,
                 PanelPlace.width - 2 * PanelBorder, PanelPlace.height - 2 * PanelBorder},
};

// The left column: 120 x 40 buttons, 8 pixels apart, below the header.
constexpr Rect ColumnSlot(int index) {
  // The step of 48 is the height of 40 plus the gap of 8. Slot 7, the last one used, starts at 48
  // + 7 * 48 = 384 and ends at 424, inside the panel's height.
  return {8, 48 + index * 48, 120, 40};
}

// Places here are frame coordinates, unlike those in the page tables. The two title buttons are
// measured from the right edge: the close button starts at 824 - 8 - 30 = 786, and the minimise
// button at 752 ends 4 pixels before it. A ShowPage row needs a page name that stands in
// PageTable. The names don't follow the column's order: PROTECTOR opens TabSheet5 and OTHER opens
// TabSheet4. Initialisers must keep the order in which Control declares its fields, or the table
// doesn't compile.
const Control FrameTable[] = {
    {.name = "BCLabel1",
     .kind = Kind::Label,
     .text = "Vandrel 2 for Tibianic",
     .place = {8, 6, 280, 30},
     .flags = HeaderFont},
    {.name = "BCButton7",
     .kind = Kind::Button,
     .text = "_",
     .place = {FrameWidth - 8 - 2 * 30 - 4, 8, 30, 26},
     .flags = Flat,
     .action = WindowAction::Minimise},
    {.name = "BCButton2",
     .kind = Kind::Button,
     .text = "X",
     .place = {FrameWidth - 8 - 30, 8, 30, 26},
     .flags = Flat | CloseColour,
     .action = WindowAction::End},
    {.name = "BCButton1",
     .kind = Kind::Button,
     .text = "",
     .place = ColumnSlot(0),
     .flags = Flat,
     .value = &Controls::BCButton1,
     .action = WindowAction::ChooseClient},
    {.name = "BCButton3",
     .kind = Kind::Button,
     .text = "INFO",
     .place = ColumnSlot(1),
     .flags = Flat,
     .action = WindowAction::ShowPage,
     .page = "TabSheet1"},
    {.name = "BCButton4",
     .kind = Kind::Button,
     .text = "CAVEBOT",
     .place = ColumnSlot(2),
     .flags = Flat,
     .action = WindowAction::ShowPage,
     .page = "TabSheet2"},
    {.name = "BCButton5",
     .kind = Kind::Button,
     .text = "SCRIPTER",
     .place = ColumnSlot(3),
     .flags = Flat,
     .action = WindowAction::ShowPage,
     .page = "TabSheet3"},
    {.name = "BCButton9",
     .kind = Kind::Button,
     .text = "PROTECTOR",
     .place = ColumnSlot(4),
     .flags = Flat,
     .action = WindowAction::ShowPage,
     .page = "TabSheet5"},
    {.name = "BCButton6",
     .kind = Kind::Button,
     .text = "OTHER",
     .place = ColumnSlot(5),
     .flags = Flat,
     .action = WindowAction::ShowPage,
     .page = "TabSheet4"},
    {.name = "BCButton10",
     .kind = Kind::Button,
     .text = "",
     .place = ColumnSlot(6),
     .flags = Flat,
     .value = &Controls::BCButton10,
     .action = WindowAction::StopOrStartAll},
    {.name = "BCButton11",
     .kind = Kind::Button,
     .text = "NEWS",
     .place = ColumnSlot(7),
     .flags = Flat,
     .action = WindowAction::ShowPage,
     .page = "TabSheet6"},
    {.name = "Panel1", .kind = Kind::Panel, .text = "", .place = PanelPlace},
};

// Page coordinates. Pages are 676 x 428; controls keep 10 pixels from the left and right.

// Info: the status on the left, the alarms and guards on the right, the slots at the bottom
// under their label.
// The band between the light hack and the slot row holds the activity panel: what the bot
// did on the left, a state line per feature, the hunt's counters and the alarm on the right.
const char* const SlotItems[] = {"Slot 0", "Slot 1", "Slot 2", "Slot 3", "Slot 4", "Slot 5"};

constexpr Rect GuardRow(int index) {
  // Rows are 22 high with a gap of 4. Row 6, the last used, ends at 10 + 6 * 26 + 22 = 188, above
  // the activity band. The right edge is 340 + 326 = 666, which keeps the page margin of 10.
  return {340, 10 + index * 26, 326, 22};
}

// Leaves 4 pixels under the light hack's box, which ends at 176 + 22 = 198. The activity list and
// the state rows both start here, so their tops stay level.
constexpr int ActivityTop = 202;
// The activity list ends at 10 + 380 = 390, so the right side starts 6 pixels after it.
constexpr int StatesX = 396;
// Reaches 396 + 270 = 666, the same right edge as the guard rows above.
constexpr int StatesWidth = 270;
constexpr int StateHeight = 16;

constexpr Rect StateRow(int index) {
  // Rows touch each other, with no gap. The seven labels use 0 to 6; StateRow(7) belongs to no
  // label and serves as the line below them, at 202 + 7 * 16 = 314. The hunt counters hang from it
  // and take 316 to 346, where the last check box begins.
  return {StatesX, ActivityTop + index * StateHeight, StatesWidth, StateHeight};
}

// The data bindings are pointers to members, so the table needs no Bot when it is built and holds
// no state of its own; the user of a row supplies the object. The callbacks capture nothing and
// get their Features as an argument for the same reason. CheckBox10 has both a bound field and a
// click handler, while the other check boxes here have just the field. In the bottom half, the
// activity list and the alarm box both end at 366, 4 pixels above the "Load/Save" label, so a new
// state row would need space from the counters or the slot row.
const Control InfoTable[] = {
    {.name = "Label1", .kind = Kind::Label, .text = "Character Name:", .place = {10, 10, 320, 20}},
    {.name = "Label2",
     .kind = Kind::Label,
     .text = "",
     .place = {10, 32, 320, 140},
     .flags = AlignTop | Selectable,
     .value = &Controls::Label2},
    {.name = "CheckBox1",
     .kind = Kind::CheckBox,
     .text = "Light hack",
     .place = {10, 176, 200, 22},
     .check = &Controls::CheckBox1},
    {.name = "CheckBox6",
     .kind = Kind::CheckBox,
     .text = "Eat food",
     .place = GuardRow(0),
     .check = &Controls::CheckBox6},
    {.name = "CheckBox7",
     .kind = Kind::CheckBox,
     .text = "Auto change gold",
     .place = GuardRow(1),
     .check = &Controls::CheckBox7},
    {.name = "CheckBox8",
     .kind = Kind::CheckBox,
     .text = "Alarm if GM Detected",
     .place = GuardRow(2),
     .check = &Controls::CheckBox8},
    {.name = "CheckBox9",
     .kind = Kind::CheckBox,
     .text = "Play Alarm (uncheck to stop playing)",
     .place = GuardRow(3),
     .check = &Controls::CheckBox9},
    {.name = "CheckBox10",
     .kind = Kind::CheckBox,
     .text = "Logout on GM",
     .place = GuardRow(4),
     .check = &Controls::CheckBox10,
     .onClick = [](Features& f) { f.alarms.CheckBox10Click(); }},
    {.name = "CheckBox20",
     .kind = Kind::CheckBox,
     .text = "Stop bot on GM",
     .place = GuardRow(5),
     .check = &Controls::CheckBox20},
    {.name = "CheckBox11",
     .kind = Kind::CheckBox,
     .text = "Anti Afk",
     .place = GuardRow(6),
     .check = &Controls::CheckBox11},
    {.name = "activityList",
     .kind = Kind::List,
     .text = "",
     .place = {10, ActivityTop, 380, 164},
     .flags = FollowsNewLines,
     .lines = &Bot::activityList,
     .warningMark = WarningMark},
    {.name = "StateClient",
     .kind = Kind::Label,
     .text = "",
     .place = StateRow(0),
     .value = &Controls::StateClient,
     .warningMark = StuckMark},
    {.name = "StateWalker",
     .kind = Kind::Label,
     .text = "",
     .place = StateRow(1),
     .value = &Controls::StateWalker,
     .warningMark = StuckMark},
    {.name = "StateAttacker",
     .kind = Kind::Label,
     .text = "",
     .place = StateRow(2),
     .value = &Controls::StateAttacker,
     .warningMark = StuckMark},
    {.name = "StateVictim",
     .kind = Kind::Label,
     .text = "",
     .place = StateRow(3),
     .value = &Controls::StateVictim,
     .warningMark = StuckMark},
    {.name = "StateLooter",
     .kind = Kind::Label,
     .text = "",
     .place = StateRow(4),
     .value = &Controls::StateLooter,
     .warningMark = StuckMark},
    {.name = "StateScripter",
     .kind = Kind::Label,
     .text = "",
     .place = StateRow(5),
     .value = &Controls::StateScripter,
     .warningMark = StuckMark},
    {.name = "StateProtector",
     .kind = Kind::Label,
     .text = "",
     .place = StateRow(6),
     .value = &Controls::StateProtector,
     .warningMark = StuckMark},
    {.name = "HuntCounters",
     .kind = Kind::Label,
     .text = "",
     .place = {StatesX, StateRow(7).y + 2, StatesWidth, 30},
     .flags = WordWrap | AlignTop,
     .value = &Controls::HuntCounters},
    {.name = "AlarmOnWarnings",
     .kind = Kind::CheckBox,
     .text = "Alarm on warnings",
     .place = {StatesX, 346, StatesWidth, 20},
     .check = &Controls::AlarmOnWarnings},
    {.name = "Label6", .kind = Kind::Label, .text = "Load/Save", .place = {10, 370, 100, 18}},
    {.name = "ComboBox1",
     .kind = Kind::ComboBox,
     .text = "Select",
     .place = {10, 392, 120, 24},
     .flags = EditableText,
     .number = &Controls::ComboBox1,
     .items = SlotItems},
    {.name = "Button15",
     .kind = Kind::Button,
     .text = "Load",
     .place = {136, 391, 70, 26},
     .onClick = [](Features& f) { f.profiles.Button15Click(); }},
    {.name = "Button16",
     .kind = Kind::Button,
     .text = "Save",
     .place = {212, 391, 70, 26},
     .onClick = [](Features& f) { f.profiles.Button16Click(); }},
};

// Cavebot: route, monsters and loot in three columns, the notice along the bottom.
constexpr int RouteX = 10;
// Exactly three route buttons wide: two steps of 86 and a last button of 84 make 256.
constexpr int RouteWidth = 256;
// The route column ends at 266; 8 pixels separate the columns.
constexpr int MonsterX = 274;
// The monster column ends at 274 + 192 = 466, and the same gap of 8 follows.
constexpr int LootX = 474;
// Two side columns of this width bring the right edge to 474 + 192 = 666, the page margin.
constexpr int SideWidth = 192;
// Half a column for a "+" and "-" pair with 4 pixels between them: (192 - 4) / 2 = 94. The "-"
// button is placed from the column's right edge, so the pair fills the width exactly when that
// width is even.
constexpr int HalfSide = (SideWidth - 4) / 2;

// The route buttons stand three to a row under the waypoint list.
constexpr Rect RouteButton(int index) {
  // The remainder picks the column and the integer quotient the row: index 4 gives column 1, row
  // 1, so x = 96 and y = 246. Index 13, the last used, lies in row 4 and ends at 220 + 4 * 26 + 24
  // = 348, just above the walker's check box at 354. A sixth row would run into that box.
  return {RouteX + (index % 3) * 86, 220 + (index / 3) * 26, 84, 24};
}

using Waypoints = void (WaypointList::*)();
// Makes one plain function per click method, taking Features like the lambdas in the other rows.
// The method is a template argument and thus fixed at compile time, so nothing has to be captured.
// A method of another class, or one that takes arguments, doesn't match the Waypoints type and
// fails to compile.
template <Waypoints click> void OnRoute(Features& f) {
  (f.waypoints.*click)();
}

// The index given to RouteButton sets where a route button stands, and the numbers in the names
// don't follow it: Button27 is third and Button14 sixth. Moving a button therefore means changing
// its index and keeping the indexes distinct, or two buttons overlap. Controls with a group still
// use page coordinates: CheckBox18 starts at LootX + 8 = 482 and y 302, within the box that spans
// 284 to 376. The range slider runs from 2 to 8, and its onChange goes to the attacker, the
// handler that the monster list's buttons call too.
const Control CavebotTable[] = {
    {.name = "Label3",
     .kind = Kind::Label,
     .text = "Waypoints",
     .place = {RouteX, 6, RouteWidth, 18}},
    {.name = "way",
     .kind = Kind::List,
     .text = "",
     .place = {RouteX, 26, RouteWidth, 190},
     .flags = PlaceTips,
     .lines = &Bot::way},
    {.name = "Button3",
     .kind = Kind::Button,
     .text = "+",
     .place = RouteButton(0),
     .onClick = OnRoute<&WaypointList::Button3Click>},
    {.name = "Button5",
     .kind = Kind::Button,
     .text = "-",
     .place = RouteButton(1),
     .onClick = OnRoute<&WaypointList::Button5Click>},
    {.name = "Button27",
     .kind = Kind::Button,
     .text = "Clear",
     .place = RouteButton(2),
     .onClick = OnRoute<&WaypointList::Button27Click>},
    {.name = "Button8",
     .kind = Kind::Button,
     .text = "Rope",
     .place = RouteButton(3),
     .onClick = OnRoute<&WaypointList::Button8Click>},
    {.name = "Button9",
     .kind = Kind::Button,
     .text = "Ladder",
     .place = RouteButton(4),
     .onClick = OnRoute<&WaypointList::Button9Click>},
    {.name = "Button14",
     .kind = Kind::Button,
     .text = "Label",
     .place = RouteButton(5),
     .onClick = OnRoute<&WaypointList::Button14Click>},
    {.name = "Button10",
     .kind = Kind::Button,
     .text = "Use on up",
     .place = RouteButton(6),
     .onClick = OnRoute<&WaypointList::Button10Click>},
    {.name = "Button11",
     .kind = Kind::Button,
     .text = "Use on down",
     .place = RouteButton(7),
     .onClick = OnRoute<&WaypointList::Button11Click>},
    {.name = "Button12",
     .kind = Kind::Button,
     .text = "Use on left",
     .place = RouteButton(8),
     .onClick = OnRoute<&WaypointList::Button12Click>},
    {.name = "Button13",
     .kind = Kind::Button,
     .text = "Use on right",
     .place = RouteButton(9),
     .onClick = OnRoute<&WaypointList::Button13Click>},
    {.name = "Button17",
     .kind = Kind::Button,
     .text = "Up",
     .place = RouteButton(10),
     .onClick = OnRoute<&WaypointList::Button17Click>},
    {.name = "Button18",
     .kind = Kind::Button,
     .text = "Down",
     .place = RouteButton(11),
     .onClick = OnRoute<&WaypointList::Button18Click>},
    {.name = "Button19",
     .kind = Kind::Button,
     .text = "Left",
     .place = RouteButton(12),
     .onClick = OnRoute<&WaypointList::Button19Click>},
    {.name = "Button20",
     .kind = Kind::Button,
     .text = "Right",
     .place = RouteButton(13),
     .onClick = OnRoute<&WaypointList::Button20Click>},
    {.name = "CheckBox2",
     .kind = Kind::CheckBox,
     .text = "Enable walker",
     .place = {RouteX, 354, RouteWidth, 22},
     .check = &Controls::CheckBox2},

    {.name = "Label4",
     .kind = Kind::Label,
     .text = "Monsters",
     .place = {MonsterX, 6, SideWidth, 18}},
    {.name = "monlist",
     .kind = Kind::List,
     .text = "",
     .place = {MonsterX, 26, SideWidth, 150},
     .lines = &Bot::monlist},
    {.name = "Button4",
     .kind = Kind::Button,
     .text = "+",
     .place = {MonsterX, 180, HalfSide, 24},
     .onClick = [](Features& f) { f.attacker.Button4Click(); }},
    {.name = "Button6",
     .kind = Kind::Button,
     .text = "-",
     .place = {MonsterX + SideWidth - HalfSide, 180, HalfSide, 24},
     .onClick = [](Features& f) { f.attacker.Button6Click(); }},
    {.name = "CheckBox3",
     .kind = Kind::CheckBox,
     .text = "Enable Attacker",
     .place = {MonsterX, 208, SideWidth, 22},
     .check = &Controls::CheckBox3},
    {.name = "Label7",
     .kind = Kind::Label,
     .text = "If bot freeze and dont attack or move",
     .place = {MonsterX, 232, SideWidth, 30},
     .flags = WordWrap},
    {.name = "Button2",
     .kind = Kind::Button,
     .text = "Unstuck",
     .place = {MonsterX, 264, SideWidth, 24},
     .onClick = [](Features& f) { f.attacker.Button2Click(); }},
    {.name = "Label16",
     .kind = Kind::Label,
     .text = "",
     .place = {MonsterX, 292, SideWidth, 18},
     .value = &Controls::Label16},
    {.name = "sqmrange",
     .kind = Kind::TrackBar,
     .text = "",
     .place = {MonsterX, 312, SideWidth, 28},
     .flags = Ticks,
     .number = &Controls::sqmrange,
     .minimum = 2,
     .maximum = 8,
     .onChange = [](Features& f) { f.attacker.sqmrangeChange(); }},
    {.name = "Label17",
     .kind = Kind::Label,
     .text = "Attack range. In cave use 3",
     .place = {MonsterX, 342, SideWidth, 30},
     .flags = WordWrap},

    {.name = "Label5", .kind = Kind::Label, .text = "Looter", .place = {LootX, 6, SideWidth, 18}},
    {.name = "lootids",
     .kind = Kind::List,
     .text = "",
     .place = {LootX, 26, SideWidth, 200},
     .lines = &Bot::lootids},
    {.name = "Button7",
     .kind = Kind::Button,
     .text = "+",
     .place = {LootX, 230, HalfSide, 24},
     .onClick = [](Features& f) { f.looter.Button7Click(); }},
    {.name = "Button21",
     .kind = Kind::Button,
     .text = "-",
     .place = {LootX + SideWidth - HalfSide, 230, HalfSide, 24},
     .onClick = [](Features& f) { f.looter.Button21Click(); }},
    {.name = "CheckBox4",
     .kind = Kind::CheckBox,
     .text = "Enable Looter",
     .place = {LootX, 258, SideWidth, 22},
     .check = &Controls::CheckBox4},
    {.name = "GroupBox2",
     .kind = Kind::GroupBox,
     .text = "Advanced",
     .place = {LootX, 284, SideWidth, 92}},
    {.name = "CheckBox18",
     .kind = Kind::CheckBox,
     .text = "Never follow victim",
     .place = {LootX + 8, 302, SideWidth - 16, 22},
     .group = "GroupBox2",
     .check = &Controls::CheckBox18},
    {.name = "Label18",
     .kind = Kind::Label,
     .text = "and dont walk onto body.\nPrefered only for Slime Trainer",
     .place = {LootX + 8, 326, SideWidth - 16, 44},
     .group = "GroupBox2",
     .flags = AlignTop},

    {.name = "Label21",
     .kind = Kind::Label,
     .text = "Cavebot in testphase. Please send feedback on forums",
     .place = {10, 404, 656, 18}},
};

// Scripter: the switches along the top, the editor below.
const Control ScripterTable[] = {
    {.name = "CheckBox5",
     .kind = Kind::CheckBox,
     .text = "Enabled",
     .place = {10, 20, 90, 22},
     .check = &Controls::CheckBox5},
    {.name = "Label20",
     .kind = Kind::Label,
     .text = "Execution delay (ms)",
     .place = {110, 4, 150, 18}},
    {.name = "Edit6",
     .kind = Kind::Edit,
     .text = "",
     .place = {110, 24, 90, 22},
     .value = &Controls::Edit6},
    {.name = "CheckBox21",
     .kind = Kind::CheckBox,
     .text = "Randomize Execution",
     .place = {272, 20, 170, 22},
     .check = &Controls::CheckBox21},
    {.name = "Button23",
     .kind = Kind::Button,
     .text = "Script Library",
     .place = {556, 18, 110, 26},
     .action = WindowAction::OpenScriptLibrary},
    {.name = "memo1",
     .kind = Kind::Memo,
     .text = "",
     .place = {10, 52, 656, 366},
     .flags = FixedPitch | LineNumbers,
     .botText = &Bot::memo1},
};

// Other: the hotkeys above, the debug log below.
const char* const UseItems[] = {"Use on yourself", "Use on target"};

// Each hotkey field stands under its label, two fields to a row.
constexpr Rect HotkeyLabel(int field) {
  // The operators run from left to right, so the remainder and the quotient are taken before the
  // steps are applied. Field 3 gives x = 20 + 1 * 146 = 166 and y = 24 + 1 * 48 = 72. The column
  // step is the width of 140 plus a gap of 6.
  return {20 + field % 2 * 146, 24 + field / 2 * 48, 140, 18};
}
constexpr Rect HotkeyField(int field) {
  // Uses the label's formula 20 pixels lower, so a label of height 18 leaves 2 pixels above its
  // field. A label and its field must be given the same number. Field 3 ends at 92 + 24 = 116, and
  // the buttons follow at 124.
  return {20 + field % 2 * 146, 44 + field / 2 * 48, 140, 24};
}

// The key field has handlers for both key down and key up, and each is passed the key as one byte.
// Its text is also bound to Controls::hotkey1, so the field has both a value and key events. The
// debug log is bound through windowText instead of a member of Bot or Controls, and its button is
// a WindowAction instead of a callback: both belong to the window, not to a feature. The two group
// boxes share the page's height, the upper ending at 210 and the lower running from 214 to 418.
const Control OtherTable[] = {
    {.name = "GroupBox3", .kind = Kind::GroupBox, .text = "Hotkeys", .place = {10, 4, 656, 206}},
    {.name = "Label9",
     .kind = Kind::Label,
     .text = "Key:",
     .place = HotkeyLabel(0),
     .group = "GroupBox3"},
    {.name = "hotkey1",
     .kind = Kind::Edit,
     .text = "",
     .place = HotkeyField(0),
     .group = "GroupBox3",
     .flags = CapturesKeys,
     .value = &Controls::hotkey1,
     .onKeyDown = [](Features& f, std::uint8_t key) { f.hotkeys.hotkey1KeyDown(key); },
     .onKeyUp = [](Features& f, std::uint8_t key) { f.hotkeys.hotkey1KeyUp(key); }},
    {.name = "Label10",
     .kind = Kind::Label,
     .text = "Item ID:",
     .place = HotkeyLabel(1),
     .group = "GroupBox3"},
    {.name = "idof",
     .kind = Kind::Edit,
     .text = "",
     .place = HotkeyField(1),
     .group = "GroupBox3",
     .value = &Controls::idof},
    {.name = "Label11",
     .kind = Kind::Label,
     .text = "Type:",
     .place = HotkeyLabel(2),
     .group = "GroupBox3"},
    {.name = "ComboBox2",
     .kind = Kind::ComboBox,
     .text = "",
     .place = HotkeyField(2),
     .group = "GroupBox3",
     .number = &Controls::ComboBox2,
     .items = UseItems},
    {.name = "Label12",
     .kind = Kind::Label,
     .text = "Comment:",
     .place = HotkeyLabel(3),
     .group = "GroupBox3"},
    {.name = "Edit1",
     .kind = Kind::Edit,
     .text = "",
     .place = HotkeyField(3),
     .group = "GroupBox3",
     .value = &Controls::Edit1},
    {.name = "Button25",
     .kind = Kind::Button,
     .text = "+",
     .place = {20, 124, 140, 24},
     .group = "GroupBox3",
     .onClick = [](Features& f) { f.hotkeys.Button25Click(); }},
    {.name = "Button26",
     .kind = Kind::Button,
     .text = "-",
     .place = {166, 124, 140, 24},
     .group = "GroupBox3",
     .onClick = [](Features& f) { f.hotkeys.Button26Click(); }},
    {.name = "hoty",
     .kind = Kind::List,
     .text = "",
     .place = {320, 24, 336, 176},
     .group = "GroupBox3",
     .lines = &Bot::hoty},

    {.name = "GroupBox4",
     .kind = Kind::GroupBox,
     .text = "Debug log",
     .place = {10, 214, 656, 204}},
    {.name = "dbg",
     .kind = Kind::Memo,
     .text = "Debug log",
     .place = {20, 232, 636, 150},
     .group = "GroupBox4",
     .windowText = WindowText::DebugLog},
    {.name = "Button24",
     .kind = Kind::Button,
     .text = "Save to file",
     .place = {20, 388, 110, 24},
     .group = "GroupBox4",
     .action = WindowAction::SaveDebugLog},
};

// Protector: the white list with the scan's reactions and switch on the left, the slot refills
// on the right.
constexpr int NamesX = 10;
// Half of what the margins and a middle gap of 10 leave: (676 - 20 - 10) / 2 = 323.
constexpr int NamesWidth = 323;
// The left half ends at 333, and the gap of 10 comes before this one.
constexpr int RefillX = 343;

constexpr Rect ReactionRow(int index) {
  // Row 2 ends at 280 + 2 * 24 + 22 = 350, and the label's edit follows at 354. That edit is
  // indented by 20 and made 20 narrower, so it still ends at 260 with the rows above it.
  return {NamesX, 280 + index * 24, 250, 22};
}
constexpr Rect RefillBox(int row) {
  // The refill helpers share the row step of 26, so one row number lines up a check box, its "ID:"
  // label and its edit. Row 2 puts the three of them at y = 62.
  return {RefillX, 10 + row * 26, 150, 22};
}
constexpr Rect RefillLabel(int row) {
  // Starts 6 pixels after the check box, which is 150 wide, and ends at RefillX + 182.
  return {RefillX + 156, 10 + row * 26, 26, 22};
}
constexpr Rect RefillEdit(int row) {
  // Leaves 4 pixels after the label and ends at 343 + 186 + 80 = 609, short of the page margin.
  return {RefillX + 186, 10 + row * 26, 80, 22};
}

// Each refill row binds a switch and an edit whose names have different numbers: row 0 pairs
// CheckBox15 with Edit3, row 1 CheckBox17 with Edit4, row 2 CheckBox19 with Edit5. The row number
// is what keeps a pair together on the page, so both must move at once. Edit2 stands directly
// below CheckBox14 in the same way. The "+" and "-" under the white list are 158 wide each and
// leave 7 pixels of its 323 between them.
const Control ProtectorTable[] = {
    {.name = "Label8",
     .kind = Kind::Label,
     .text = "White list",
     .place = {NamesX, 6, NamesWidth, 18}},
    {.name = "whitelist",
     .kind = Kind::List,
     .text = "",
     .place = {NamesX, 26, NamesWidth, 196},
     .lines = &Bot::whitelist},
    {.name = "Button1",
     .kind = Kind::Button,
     .text = "+",
     .place = {NamesX, 226, 158, 24},
     .onClick = [](Features& f) { f.protector.Button1Click(); }},
    {.name = "Button22",
     .kind = Kind::Button,
     .text = "-",
     .place = {NamesX + NamesWidth - 158, 226, 158, 24},
     .onClick = [](Features& f) { f.protector.Button22Click(); }},
    {.name = "Label13",
     .kind = Kind::Label,
     .text = "If player on screen:",
     .place = {NamesX, 258, NamesWidth, 18}},
    {.name = "CheckBox12",
     .kind = Kind::CheckBox,
     .text = "Alarm",
     .place = ReactionRow(0),
     .check = &Controls::CheckBox12},
    {.name = "CheckBox13",
     .kind = Kind::CheckBox,
     .text = "Logout",
     .place = ReactionRow(1),
     .check = &Controls::CheckBox13},
    {.name = "CheckBox14",
     .kind = Kind::CheckBox,
     .text = "Set Label (need to script)",
     .place = ReactionRow(2),
     .check = &Controls::CheckBox14},
    {.name = "Edit2",
     .kind = Kind::Edit,
     .text = "",
     .place = {NamesX + 20, 354, 230, 22},
     .value = &Controls::Edit2},
    {.name = "CheckBox16",
     .kind = Kind::CheckBox,
     .text = "Enabled",
     .place = {NamesX, 382, 250, 22},
     .check = &Controls::CheckBox16},

    {.name = "CheckBox15",
     .kind = Kind::CheckBox,
     .text = "Refill arrow slot:",
     .place = RefillBox(0),
     .check = &Controls::CheckBox15},
    {.name = "Label14", .kind = Kind::Label, .text = "ID:", .place = RefillLabel(0)},
    {.name = "Edit3",
     .kind = Kind::Edit,
     .text = "",
     .place = RefillEdit(0),
     .value = &Controls::Edit3},
    {.name = "CheckBox17",
     .kind = Kind::CheckBox,
     .text = "Refill ring slot:",
     .place = RefillBox(1),
     .check = &Controls::CheckBox17},
    {.name = "Label15", .kind = Kind::Label, .text = "ID:", .place = RefillLabel(1)},
    {.name = "Edit4",
     .kind = Kind::Edit,
     .text = "",
     .place = RefillEdit(1),
     .value = &Controls::Edit4},
    {.name = "CheckBox19",
     .kind = Kind::CheckBox,
     .text = "Refill left hand",
     .place = RefillBox(2),
     .check = &Controls::CheckBox19},
    {.name = "Label19", .kind = Kind::Label, .text = "ID:", .place = RefillLabel(2)},
    {.name = "Edit5",
     .kind = Kind::Edit,
     .text = "",
     .place = RefillEdit(2),
     .value = &Controls::Edit5},
};

// One read-only memo fills the page up to its margins: 676 - 20 = 656 by 428 - 20 = 408. Its text
// comes from the window, as the debug log's does, and not from a bound member.
const Control NewsTable[] = {
    {.name = "news",
     .kind = Kind::Memo,
     .text = "",
     .place = {10, 10, 656, 408},
     .flags = ReadOnly,
     .windowText = WindowText::News},
};

// Lookups go by the first string, the name that the column's ShowPage buttons use. Each row refers
// to its control table instead of copying it, so the tables have to be defined above. Searches for
// a control walk the pages in this order.
const Page PageTable[] = {
    {"TabSheet1", "Info", InfoTable},           {"TabSheet2", "Cavebot", CavebotTable},
    {"TabSheet3", "Scripter", ScripterTable},   {"TabSheet4", "Other", OtherTable},
    {"TabSheet5", "Protector", ProtectorTable}, {"TabSheet6", "", NewsTable},
};

// A row has either a handler on Features or, after a null handler, the WindowTick that the window
// itself must carry out. Scripter, whitel and newsletter are of the second kind. TickOf tests the
// handler for null to tell the two apart, so a row with neither would pass on whatever default the
// tick field has. The pointer to member names the timer's state in TaskTimers without needing an
// object here.
const Timer TimerTable[] = {
    {"informator", &TaskTimers::informator, [](Features& f) { f.informer.informatorTimer(); }},
    {"walker", &TaskTimers::walker, [](Features& f) { f.walker.walkerTimer(); }},
    {"Atacker", &TaskTimers::Atacker, [](Features& f) { f.attacker.AtackerTimer(); }},
    {"TLooter", &TaskTimers::TLooter, [](Features& f) { f.looter.TLooterTimer(); }},
    {"follower", &TaskTimers::follower, [](Features& f) { f.tracker.followerTimer(); }},
    // While a box of the runner waits, its ticks still change gold and sound the alarm.
    {"Scripter", &TaskTimers::Scripter, nullptr, WindowTick::Script, true},
    {"Timer3", &TaskTimers::Timer3, [](Features& f) { f.hotkeys.Timer3Timer(); }},
    {"whitel", &TaskTimers::whitel, nullptr, WindowTick::ScanAndRename},
    {"restacker", &TaskTimers::restacker, [](Features& f) { f.restacker.restackerTimer(); }},
    {"GMalarm", &TaskTimers::GMalarm, [](Features& f) { f.alarms.GMalarmTimer(); }},
    {"Timer1", &TaskTimers::Timer1, [](Features& f) { f.alarms.Timer1Timer(); }},
    {"Timer2", &TaskTimers::Timer2, [](Features& f) { f.alarms.Timer2Timer(); }},
    {"newsletter", &TaskTimers::newsletter, nullptr, WindowTick::News},
};

// Compares the whole name, case included, and returns the first match or nullptr. The pointer
// leads into the searched table, so for the tables above it stays valid as long as the program
// runs.
const Control* FindIn(std::span<const Control> controls, std::string_view name) {
  for (const Control& control : controls)
    if (name == control.name) return &control;
  return nullptr;
}

} // namespace

const FrameStyle& Frame() {
  return TheFrame;
}

// The span takes its length from the array, so a row added to the table reaches the callers
// without a count to update. Pages and Timers work the same way.
std::span<const Control> FrameControls() {
  return FrameTable;
}

std::span<const Page> Pages() {
  return PageTable;
}

const Page& StartPage() {
  // The result is dereferenced without a check, so this name must stay in PageTable; renaming the
  // page there means renaming it here.
  return *FindPage("TabSheet6");
}

std::span<const Timer> Timers() {
  return TimerTable;
}

// Turns a timer row into a function without arguments, fit to be run on each tick. The function
// keeps references to the row and to features, so both must outlive it; rows from Timers() do. The
// caller's windowTick is taken by value and kept inside the result.
std::function<void()> TickOf(const Timer& timer, Features& features,
                             std::function<void(WindowTick)> windowTick) {
  // A handler on Features comes first, and windowTick isn't kept in that case.
  if (timer.onTick) return [&timer, &features] { timer.onTick(features); };
  // The captured callback gets this row's tick: for newsletter, each run calls
  // windowTick(WindowTick::News).
  return [&timer, windowTick = std::move(windowTick)] { windowTick(timer.windowTick); };
}

// An unknown name gives nullptr, as does a page's second string: "TabSheet2" is found, "Cavebot"
// is not.
const Page* FindPage(std::string_view name) {
  for (const Page& page : PageTable)
    if (name == page.name) return &page;
  return nullptr;
}

// Controls of the frame itself belong to no page, so "BCButton1" gives nullptr just as an unknown
// name does. If two pages had a control of the same name, the earlier page would win.
const Page* PageOf(std::string_view controlName) {
  for (const Page& page : PageTable)
    if (FindIn(page.controls, controlName)) return &page;
  return nullptr;
}

const Control* FindControl(std::string_view name) {
  // The frame is searched first, so a page control with the name of a frame control could not be
  // reached here. Control names therefore need to be unique across the frame and the pages.
  if (const Control* control = FindIn(FrameTable, name)) return control;
  const Page* page = PageOf(name);
  // PageOf has already found the name on this page, so the second search turns the page into the
  // control. "Edit3" isn't in the frame, PageOf gives TabSheet5, and FindIn returns its row in
  // ProtectorTable.
  return page ? FindIn(page->controls, name) : nullptr;
}

} // namespace vandrel::window

#pragma once
// The main window as data, for every toolkit that draws it: the frame, the left column, the six
// pages and each control with its form name, kind, design text, place and the Bot value or
// handler behind it. The Qt window and the Win32 window are both built from these tables, so a
// control's text, default or place is written here once.
//
// Places are pixel rectangles: frame controls in the frame (which is the whole window), page
// controls in their page, whose top left corner is the top left of Frame().pageArea. A control
// inside a group box is placed in page coordinates too and lies inside the group's rectangle.
#include "bot/Controls.h"
#include "bot/LineList.h"
#include "bot/TaskTimer.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace vandrel {
class Bot;
struct Features;
} // namespace vandrel

namespace vandrel::window {

struct Colour {
  std::uint8_t red, green, blue;
};

struct Rect {
  int x, y, width, height;

  constexpr int right() const { return x + width; }
  constexpr int bottom() const { return y + height; }
  constexpr bool contains(const Rect& inner) const {
    return inner.x >= x && inner.y >= y && inner.right() <= right() && inner.bottom() <= bottom();
  }
  constexpr bool overlaps(const Rect& other) const {
    return x < other.right() && other.x < right() && y < other.bottom() && other.y < bottom();
  }
};

struct Font {
  const char* family;
  const char* fallback; // a font with the family's metrics, where the family is missing
  int pixelSize;
  bool bold;
};

struct FrameStyle {
  int width;
  int height;
  Colour frame;             // GroupBox1 and the flat buttons on it
  Colour hover;             // a flat button under the pointer
  Colour pressed;           // a flat button held down
  Colour buttonText;        // the flat buttons' captions
  Colour close;             // "X"
  Colour header;            // BCLabel1's background
  Colour headerText;        // BCLabel1's text
  Colour panel;             // Panel1, behind the pages
  Colour warningText;       // warnings of the activity panel
  Colour warningBackground; // behind them
  Font font;                // the window's font, every control's unless said otherwise
  Font headerFont;          // BCLabel1
  Rect pageArea;            // where the pages lie in the frame, inside Panel1
};

enum class Kind {
  Label,
  Button,
  CheckBox,
  Edit,     // single-line text field
  List,     // list box over a LineList
  ComboBox, // drop-down list; with EditableText its text can be typed over
  Memo,     // multi-line text
  TrackBar, // horizontal slider
  GroupBox, // captioned frame around other controls of the page
  Panel,    // plain coloured area (Panel1)
};

enum Flag : unsigned {
  NoFlags = 0,
  WordWrap = 1u << 0,         // label text wraps inside its place
  AlignTop = 1u << 1,         // label text starts at the top of its place, not in the middle
  Selectable = 1u << 2,       // label text can be selected and copied
  ReadOnly = 1u << 3,         // memo the user cannot type into
  FixedPitch = 1u << 4,       // memo in a fixed-pitch font (the script editor)
  LineNumbers = 1u << 5,      // memo with a line-number gutter
  EditableText = 1u << 6,     // combo box whose text can be typed over
  CapturesKeys = 1u << 7,     // edit that takes the code of a key pressed in it, not its character
  Ticks = 1u << 8,            // track bar with a tick mark per step
  Flat = 1u << 9,             // flat frame button in the frame's colours
  HeaderFont = 1u << 10,      // label in the frame's header font and colours
  CloseColour = 1u << 11,     // flat button in the close colour
  FollowsNewLines = 1u << 12, // list or memo that keeps its newest line in view until the user
                              // scrolls up
  PlaceTips = 1u << 13,       // list whose position lines show their place as a tooltip
};

// What a control does that only the window itself can do.
enum class WindowAction {
  None,
  ChooseClient,      // show the client chooser, not modal
  Minimise,          // minimise the application
  End,               // end the program at once, exit code 0
  ShowPage,          // make Control::page the page shown
  StopOrStartAll,    // Bot::StopOrStartAll
  OpenScriptLibrary, // open the script library address in the default browser
  SaveDebugLog,      // write the debug log to its file
};

// A memo whose lines the window keeps, not a Bot value.
enum class WindowText {
  None,
  DebugLog, // dbg: starts with its design text as the one line
  News,     // news: empty until the news text arrives
};

using FeatureHandler = void (*)(Features&);
using KeyHandler = void (*)(Features&, std::uint8_t virtualKey);

struct Control {
  const char* name; // form name: the Qt object name, the Win32 control's name
  Kind kind;
  // Caption of a label, button, check box or group box; a combo box's text before any item
  // is chosen; a memo's first line. Empty where a bound text value gives the text.
  const char* text;
  Rect place;
  const char* group = nullptr; // the group box it sits in
  unsigned flags = NoFlags;

  // The value shown; at most one is set. The value holds the default and the live state.
  Switch Controls::*check = nullptr;    // check box
  TextField Controls::*value = nullptr; // edit text, label text or button caption
  Number Controls::*number = nullptr;   // combo box index (-1: none) or track bar position
  LineList Bot::*lines = nullptr;       // list box
  TextField Bot::*botText = nullptr;    // memo over a Bot text (the script)
  WindowText windowText = WindowText::None;

  // A list line or label text containing this is drawn in the frame's warning colours.
  const char* warningMark = nullptr;

  std::span<const char* const> items = {}; // combo box items, in order
  int minimum = 0;                         // track bar range
  int maximum = 0;

  // What the user's action runs, inside the window's error guard.
  FeatureHandler onClick = nullptr;  // button or check box clicked
  FeatureHandler onChange = nullptr; // track bar moved
  KeyHandler onKeyDown = nullptr;    // CapturesKeys edit
  KeyHandler onKeyUp = nullptr;
  WindowAction action = WindowAction::None;
  const char* page = nullptr; // WindowAction::ShowPage: the page's name
};

struct Page {
  const char* name;    // TabSheet1 ... TabSheet6
  const char* caption; // design caption; the tabs are never shown
  std::span<const Control> controls;
};

// A tick the window runs itself, not a feature handler.
enum class WindowTick {
  None,
  Script,        // the script runner's tick
  ScanAndRename, // the protector scan, then the caption randomiser
  News,          // fetch and show the news once
};

// One of the window's thirteen task timers; its state (interval, switch) is the Bot's.
struct Timer {
  const char* name;
  TaskTimer TaskTimers::*state;
  FeatureHandler onTick = nullptr;
  WindowTick windowTick = WindowTick::None;
  // A tick that comes while the handler still runs (it waits in a box) is skipped, unless the
  // handler guards its own re-entry and is given every tick.
  bool guardsReentry = false;
};

const FrameStyle& Frame();
// BCLabel1, "_", "X", the left column's buttons top to bottom, Panel1.
std::span<const Control> FrameControls();
// In the page control's order: TabSheet1 ... TabSheet6.
std::span<const Page> Pages();
// The page shown at start.
const Page& StartPage();
// All thirteen, in the order they are made.
std::span<const Timer> Timers();
// What a timer's tick runs: its feature handler over the features, or the window's own tick.
std::function<void()> TickOf(const Timer& timer, Features& features,
                             std::function<void(WindowTick)> windowTick);

const Page* FindPage(std::string_view name);
// A control of the frame or of any page, by form name; null if there is none.
const Control* FindControl(std::string_view name);
// The page a control lies on; null for frame controls and unknown names.
const Page* PageOf(std::string_view controlName);

} // namespace vandrel::window

/*
 * Checks the tables that describe the window (frame style, controls, pages and timers) without
 * opening one. Some tests compare the tables with the text of the headers: Declared extracts
 * member names with a regular expression, and these must match the names that the tables bind
 * through pointers to members. AllControls joins the frame's and the pages' controls for checks
 * that cover them all. LayoutFaults returns its findings as text, so it can itself be tried on a
 * table with known faults. Other tests fix captions, actions and positions, so a change to those
 * table entries has to be made here too.
 */
#include "window/WindowDescription.h"
#include "DescribedHeaders.h"
#include "bot/Bot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace vandrel::window {
namespace {

// Returns what the first group of the pattern captured at each match, in the order of the text, so
// a pattern needs a group around the name: "LineList (\w+);" turns "LineList way;" into "way".
// This is a text search, not a parse, so a declaration with other spacing is missed. The text and
// the expression are locals because the iterators refer to both while they run.
std::vector<std::string> Declared(const char* header, const std::string& pattern) {
  std::vector<std::string> names;
  const std::string text = header;
  const std::regex declaration(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), declaration);
       it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1]);
  return names;
}

// Frame controls come first, then those of each page in page order. The pointers lead into the
// tables themselves, which must outlive the list; the test of the form names relies on this when
// it compares addresses with FindControl's result.
std::vector<const Control*> AllControls() {
  std::vector<const Control*> all;
  for (const Control& control : FrameControls())
    all.push_back(&control);
  for (const Page& page : Pages())
    for (const Control& control : page.controls)
      all.push_back(&control);
  return all;
}

// Turns a pointer to member into a byte distance from the start of the object. Pointers to members
// of different types cannot share one map as keys, but their distances can, and these sort in
// declaration order.
template <class T> std::ptrdiff_t OffsetIn(const Controls& controls, T Controls::*member) {
  return reinterpret_cast<const char*>(&(controls.*member)) -
         reinterpret_cast<const char*>(&controls);
}

// Controls' members lie in declaration order, so sorting the bound members by their place in
// the struct must give the header's names in order: each value is bound once, under its name.
TEST(WindowDescription, EveryControlValueIsBoundOnceUnderItsOwnName) {
  const auto declared = Declared(ControlsHeader, R"((?:Switch|TextField|Number) (\w+)\{)");
  // Ends the test when the pattern finds too few declarations, before anything is compared with
  // them.
  ASSERT_GT(declared.size(), 30u);
  const Controls controls;
  std::map<std::ptrdiff_t, std::string> bound;
  // emplace keeps an existing entry and returns false, so a second control bound to the same
  // member is reported and does not replace the first.
  auto bind = [&](std::ptrdiff_t offset, const char* name) {
    EXPECT_TRUE(bound.emplace(offset, name).second) << name << " shares its value";
  };
  for (const Control* control : AllControls()) {
    // Each comparison adds 0 or 1, so the sum counts the sources a control is bound to. Zero is
    // fine, for a label with fixed text for example; two would leave it unclear which one fills
    // the control.
    const int bindings = (control->check != nullptr) + (control->value != nullptr) +
                         (control->number != nullptr) + (control->lines != nullptr) +
                         (control->botText != nullptr) + (control->windowText != WindowText::None);
    EXPECT_LE(bindings, 1) << control->name;
    if (control->check) bind(OffsetIn(controls, control->check), control->name);
    if (control->value) bind(OffsetIn(controls, control->value), control->name);
    if (control->number) bind(OffsetIn(controls, control->number), control->name);
  }
  std::vector<std::string> inOrder;
  for (const auto& entry : bound)
    inOrder.push_back(entry.second);
  // Equality also catches a member that no control binds, since its name would then be missing
  // from the sorted list.
  EXPECT_EQ(inOrder, declared);
}

TEST(WindowDescription, EveryListOfTheBotIsShownOnceUnderItsName) {
  auto declared = Declared(BotHeader, R"(LineList (\w+);)");
  ASSERT_EQ(declared.size(), 6u); // the five of the pages and the activity list
  std::vector<std::string> shown;
  // Pointers to members can be compared for equality but have no order, so they cannot be keys of
  // a std::set or std::map; the ones already seen are searched one by one.
  std::vector<LineList Bot::*> members;
  for (const Control* control : AllControls()) {
    if (!control->lines) continue;
    EXPECT_EQ(control->kind, Kind::List) << control->name;
    shown.push_back(control->name);
    for (auto member : members)
      EXPECT_FALSE(member == control->lines) << control->name << " shares its list";
    members.push_back(control->lines);
  }
  // The tables follow the window and the header follows its own order, so both lists are sorted
  // and just the names count.
  std::sort(declared.begin(), declared.end());
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, declared);

  // memo1 is bound as text through botText and has no line list, so the loop above passes it by.
  const Control* memo1 = FindControl("memo1");
  ASSERT_NE(memo1, nullptr);
  EXPECT_TRUE(memo1->botText == &Bot::memo1);
  EXPECT_EQ(memo1->flags & FixedPitch, FixedPitch);
}

// Every task timer once, under its own name, with one handler.
TEST(WindowDescription, EveryTaskTimerIsDescribedOnceWithOneHandler) {
  // A timer is found when it is written with its number in braces, as in "TaskTimer name{100}".
  // The fixed count below means that adding a timer needs a change here.
  const auto declared = Declared(TimerHeader, R"(TaskTimer (\w+)\{\d+\})");
  ASSERT_EQ(declared.size(), 13u);
  const TaskTimers timers;
  std::map<std::ptrdiff_t, std::string> bound;
  for (const Timer& timer : Timers()) {
    // The same distance as in OffsetIn, written out because that helper takes members of Controls
    // and these belong to TaskTimers.
    const auto offset = reinterpret_cast<const char*>(&(timers.*timer.state)) -
                        reinterpret_cast<const char*>(&timers);
    EXPECT_TRUE(bound.emplace(offset, timer.name).second) << timer.name;
    // Two truth values that must differ: exactly one of onTick and windowTick is set, and a timer
    // with both or neither fails.
    EXPECT_NE(timer.onTick != nullptr, timer.windowTick != WindowTick::None) << timer.name;
  }
  std::vector<std::string> inOrder;
  for (const auto& entry : bound)
    inOrder.push_back(entry.second);
  EXPECT_EQ(inOrder, declared);
}

// Controls and pages share one set of names, so a page cannot bear a control's name either. The
// lookups are compared by address: they must return the table's own entry and not an equal one.
TEST(WindowDescription, FormNamesAreUniqueAndFound) {
  std::set<std::string> names;
  for (const Control* control : AllControls()) {
    EXPECT_TRUE(names.insert(control->name).second) << control->name;
    EXPECT_EQ(FindControl(control->name), control);
  }
  for (const Page& page : Pages()) {
    EXPECT_TRUE(names.insert(page.name).second) << page.name;
    EXPECT_EQ(FindPage(page.name), &page);
    for (const Control& control : page.controls)
      EXPECT_EQ(PageOf(control.name), &page);
  }
  EXPECT_EQ(FindControl("Nothing"), nullptr);
  // BCButton1 exists but stands in the frame, so a null result from PageOf does not mean that the
  // name is unknown.
  EXPECT_EQ(PageOf("BCButton1"), nullptr);
}

// Sibling controls never cover each other; a control in a group box lies inside the box, which
// comes earlier in the table so it can be made first.
std::vector<std::string> LayoutFaults(std::span<const Control> controls, const Rect& bounds) {
  std::vector<std::string> faults;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const Control& a = controls[i];
    const std::string name = a.name;
    if (a.place.width <= 0 || a.place.height <= 0) faults.push_back(name + " has no size");
    if (!bounds.contains(a.place)) faults.push_back(name + " leaves its page");
    if (a.group) {
      const Control* group = nullptr;
      // Searches just the entries before this one, so a box that comes later counts as missing.
      // The string_view makes the comparison one of text; two plain char pointers would be
      // compared by address.
      for (std::size_t j = 0; j < i; ++j)
        if (std::string_view(controls[j].name) == a.group) group = &controls[j];
      if (!group || group->kind != Kind::GroupBox)
        faults.push_back(name + " has no group box " + a.group + " before it");
      else if (!group->place.contains(a.place))
        faults.push_back(name + " leaves " + a.group);
    }
    // Starting after i takes each pair once, and the fault names the control that comes first in
    // the table.
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      const Control& b = controls[j];
      // A box and the control inside it overlap by design, so that pair is exempt. Two controls in
      // the same box are still checked against each other, and a box listed after its control is
      // not recognised here.
      const bool nested =
          a.kind == Kind::GroupBox && b.group && a.name == std::string_view(b.group);
      if (!nested && a.place.overlaps(b.place)) faults.push_back(name + " covers " + b.name);
    }
  }
  return faults;
}

TEST(WindowDescription, PlacesLieInsideTheirPageAndNeverOverlap) {
  const FrameStyle& frame = Frame();
  EXPECT_EQ(LayoutFaults(FrameControls(), {0, 0, frame.width, frame.height}),
            std::vector<std::string>{});
  // Places on a page count from the page's own corner, so the bounds start at 0, 0 and take just
  // the size of the page area.
  const Rect page{0, 0, frame.pageArea.width, frame.pageArea.height};
  for (const Page& each : Pages())
    EXPECT_EQ(LayoutFaults(each.controls, page), std::vector<std::string>{}) << each.name;
  const Control* panel = FindControl("Panel1");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->place.contains(frame.pageArea));
}

// The bounds are 100 by 100. A ends at 20 and B starts at 19, so they overlap by one pixel each
// way. D reaches 90 + 11 = 101. F reaches 45 + 10 = 55, past G's right edge at 50, while E stays
// inside G and gives no fault. The expected list follows the order of the table.
TEST(WindowDescription, LayoutCheckFindsEachFault) {
  const Control bad[] = {
      {.name = "A", .kind = Kind::Label, .text = "a", .place = {0, 0, 20, 20}},
      {.name = "B", .kind = Kind::Label, .text = "b", .place = {19, 19, 20, 20}},
      {.name = "C", .kind = Kind::Label, .text = "c", .place = {40, 0, 20, 20}}, // touches B only
      {.name = "D", .kind = Kind::Label, .text = "d", .place = {90, 90, 11, 5}},
      {.name = "G", .kind = Kind::GroupBox, .text = "g", .place = {0, 50, 50, 30}},
      {.name = "E", .kind = Kind::Label, .text = "e", .place = {5, 60, 10, 10}, .group = "G"},
      {.name = "F", .kind = Kind::Label, .text = "f", .place = {45, 60, 10, 10}, .group = "G"},
      {.name = "H", .kind = Kind::Label, .text = "h", .place = {60, 60, 10, 10}, .group = "Z"},
  };
  const std::vector<std::string> expected{"A covers B", "D leaves its page", "F leaves G",
                                          "H has no group box Z before it"};
  EXPECT_EQ(LayoutFaults(bad, {0, 0, 100, 100}), expected);
}

TEST(WindowDescription, FrameHasItsSizeColoursAndFonts) {
  const FrameStyle& frame = Frame();
  EXPECT_EQ(frame.width, 824);
  EXPECT_EQ(frame.height, 488);
  // The channels become a list of ints, so one comparison covers a colour and a failure prints all
  // three numbers.
  auto rgb = [](Colour c) { return std::vector<int>{c.red, c.green, c.blue}; };
  EXPECT_EQ(rgb(frame.frame), (std::vector<int>{73, 23, 180}));
  EXPECT_EQ(rgb(frame.close), (std::vector<int>{215, 0, 0}));
  EXPECT_EQ(rgb(frame.header), (std::vector<int>{0, 0, 128}));
  EXPECT_EQ(rgb(frame.headerText), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(rgb(frame.panel), (std::vector<int>{255, 255, 255}));
  EXPECT_STREQ(frame.font.family, "Arial");
  EXPECT_EQ(frame.font.pixelSize, 11);
  EXPECT_TRUE(frame.font.bold);
  EXPECT_EQ(frame.headerFont.pixelSize, 20);
  EXPECT_TRUE(frame.headerFont.bold);

  const Control* header = FindControl("BCLabel1");
  ASSERT_NE(header, nullptr);
  EXPECT_STREQ(header->text, "Vandrel 2 for Tibianic");
  // Masking with the flag tests that one bit and lets the control carry others as well.
  EXPECT_EQ(header->flags & HeaderFont, HeaderFont);
  const Control* close = FindControl("BCButton2");
  const Control* minimise = FindControl("BCButton7");
  ASSERT_TRUE(close && minimise);
  EXPECT_STREQ(close->text, "X");
  EXPECT_EQ(close->action, WindowAction::End);
  EXPECT_EQ(close->flags & CloseColour, CloseColour);
  // The right edge lies at 824 - 8 = 816 and follows the frame's width; the minimise button has to
  // end before the close button begins.
  EXPECT_EQ(close->place.right(), frame.width - 8);
  EXPECT_STREQ(minimise->text, "_");
  EXPECT_EQ(minimise->action, WindowAction::Minimise);
  EXPECT_LT(minimise->place.right(), close->place.x);
}

TEST(WindowDescription, LeftColumnStandsInOrderAndShowsEachPageOnce) {
  struct Entry {
    const char* name;
    const char* caption;
    WindowAction action;
    const char* page;
  };
  const Entry column[] = {
      {"BCButton1", "SELECT CLIENT", WindowAction::ChooseClient, nullptr},
      {"BCButton3", "INFO", WindowAction::ShowPage, "TabSheet1"},
      {"BCButton4", "CAVEBOT", WindowAction::ShowPage, "TabSheet2"},
      {"BCButton5", "SCRIPTER", WindowAction::ShowPage, "TabSheet3"},
      {"BCButton9", "PROTECTOR", WindowAction::ShowPage, "TabSheet5"},
      {"BCButton6", "OTHER", WindowAction::ShowPage, "TabSheet4"},
      {"BCButton10", "STOP ALL", WindowAction::StopOrStartAll, nullptr},
      {"BCButton11", "NEWS", WindowAction::ShowPage, "TabSheet6"},
  };
  const Controls defaults;
  const Control* panel = FindControl("Panel1");
  ASSERT_NE(panel, nullptr);
  // Starts at the bottom of the title, so the first button must stand below it. Each button then
  // moves the mark down, which checks the order in the window and not merely the order of the
  // table.
  int previousBottom = FindControl("BCLabel1")->place.bottom();
  for (const Entry& entry : column) {
    const Control* button = FindControl(entry.name);
    ASSERT_NE(button, nullptr) << entry.name;
    EXPECT_EQ(PageOf(entry.name), nullptr) << entry.name << " belongs to the frame";
    // A button with a bound value shows what that value holds in a freshly built Controls; the
    // others show their fixed text.
    const std::string caption = button->value ? (defaults.*(button->value)).get() : button->text;
    EXPECT_EQ(caption, entry.caption);
    EXPECT_EQ(button->action, entry.action) << entry.name;
    if (entry.page) {
      ASSERT_NE(button->page, nullptr) << entry.name;
      EXPECT_STREQ(button->page, entry.page);
    }
    EXPECT_GT(button->place.y, previousBottom) << entry.name;
    EXPECT_LE(button->place.right(), panel->place.x) << entry.name;
    previousBottom = button->place.bottom();
  }

  // The pages keep their own order, which is not that of the buttons: the column has TabSheet5
  // before TabSheet4. The start page is the last of the table, not the first.
  const char* order[] = {"TabSheet1", "TabSheet2", "TabSheet3",
                         "TabSheet4", "TabSheet5", "TabSheet6"};
  ASSERT_EQ(Pages().size(), 6u);
  for (std::size_t i = 0; i < 6; ++i)
    EXPECT_STREQ(Pages()[i].name, order[i]);
  EXPECT_STREQ(StartPage().name, "TabSheet6");
}

// Each kind carries what the toolkits need to make and bind it.
TEST(WindowDescription, ControlsCarryWhatTheirKindNeeds) {
  const Controls defaults;
  for (const Control* control : AllControls()) {
    const std::string name = control->name;
    switch (control->kind) {
    case Kind::Label:
    case Kind::GroupBox:
      // Reads the first character, so this asks for a non-empty text. The text pointer is followed
      // before value is looked at, so it must not be null even for a control with a bound value.
      EXPECT_TRUE(*control->text || control->value) << name << " has no text";
      break;
    case Kind::Button:
      EXPECT_TRUE(*control->text || control->value) << name << " has no caption";
      // Exactly one of the two must be set: a click goes either to onClick or to an action of the
      // window.
      EXPECT_NE(control->onClick != nullptr, control->action != WindowAction::None)
          << name << " needs exactly one handler";
      // A page name is present just when the action shows a page, and the check below makes sure
      // that the name can be found.
      EXPECT_EQ(control->action == WindowAction::ShowPage, control->page != nullptr) << name;
      if (control->page) {
        EXPECT_NE(FindPage(control->page), nullptr) << name;
      }
      break;
    case Kind::CheckBox:
      EXPECT_TRUE(*control->text) << name;
      EXPECT_NE(control->check, nullptr) << name;
      break;
    case Kind::Edit:
      EXPECT_NE(control->value, nullptr) << name;
      // A field that captures keys needs both handlers, for press and release. A field without the
      // flag must not have the complete pair.
      EXPECT_EQ((control->flags & CapturesKeys) != 0,
                control->onKeyDown != nullptr && control->onKeyUp != nullptr)
          << name;
      break;
    case Kind::List:
      EXPECT_NE(control->lines, nullptr) << name;
      break;
    case Kind::ComboBox: {
      ASSERT_NE(control->number, nullptr) << name;
      // The index chosen by default may be -1 for "none". The size is cast to int because against
      // an unsigned size -1 would turn into a huge number. The text has to be filled exactly when
      // the index is -1, since otherwise a chosen item is shown.
      const int index = defaults.*(control->number);
      EXPECT_FALSE(control->items.empty()) << name;
      EXPECT_GE(index, -1) << name;
      EXPECT_LT(index, static_cast<int>(control->items.size())) << name;
      EXPECT_EQ(index == -1, *control->text != '\0') << name << ": text shows while none chosen";
      break;
    }
    case Kind::Memo:
      // A memo takes its text from the bot or from the window. The test of the bindings allows one
      // source at most, so together they ask for exactly one.
      EXPECT_TRUE(control->botText || control->windowText != WindowText::None) << name;
      break;
    case Kind::TrackBar: {
      ASSERT_NE(control->number, nullptr) << name;
      // The default position must lie within the bar's range, both ends included.
      const int position = defaults.*(control->number);
      EXPECT_LT(control->minimum, control->maximum) << name;
      EXPECT_GE(position, control->minimum) << name;
      EXPECT_LE(position, control->maximum) << name;
      break;
    }
    case Kind::Panel:
      break;
    }
  }
}

TEST(WindowDescription, PageControlsMatchTheirDesign) {
  // A sample of each kind, with what the window's design says of it.
  const Control* slots = FindControl("ComboBox1");
  ASSERT_NE(slots, nullptr);
  // The profile buttons use the index in ComboBox1 as the slot number, so item 0 has to read "Slot
  // 0" and item 5 "Slot 5"; another order would save into a folder that the user did not pick.
  ASSERT_EQ(slots->items.size(), 6u);
  EXPECT_STREQ(slots->items[0], "Slot 0");
  EXPECT_STREQ(slots->items[5], "Slot 5");
  EXPECT_STREQ(slots->text, "Select");
  EXPECT_EQ(slots->flags & EditableText, EditableText);
  const Control* use = FindControl("ComboBox2");
  ASSERT_NE(use, nullptr);
  ASSERT_EQ(use->items.size(), 2u);
  EXPECT_STREQ(use->items[0], "Use on yourself");
  EXPECT_STREQ(use->items[1], "Use on target");
  const Control* range = FindControl("sqmrange");
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->minimum, 2);
  EXPECT_EQ(range->maximum, 8);
  EXPECT_NE(range->onChange, nullptr);
  EXPECT_STREQ(FindControl("dbg")->text, "Debug log");
  EXPECT_EQ(FindControl("news")->flags & ReadOnly, ReadOnly);
  EXPECT_EQ(FindControl("hotkey1")->flags & CapturesKeys, CapturesKeys);
  EXPECT_STREQ(FindControl("GroupBox2")->text, "Advanced");
  EXPECT_STREQ(FindControl("CheckBox18")->group, "GroupBox2");
  EXPECT_STREQ(FindControl("Button23")->text, "Script Library");
  EXPECT_EQ(FindControl("Button23")->action, WindowAction::OpenScriptLibrary);
  EXPECT_EQ(FindControl("Button24")->action, WindowAction::SaveDebugLog);
  EXPECT_NE(FindControl("CheckBox10")->onClick, nullptr);
}

// The scan's reactions and switch stand with the white list in the left half, the slot
// refills in the right.
TEST(WindowDescription, ProtectorScanSitsLeftAndRefillsRight) {
  // A control on the left must end at this line or before it, and one on the right must start
  // there or after it, so a control that crosses the middle fits neither list.
  const int half = Frame().pageArea.width / 2;
  for (const char* name : {"Label8", "whitelist", "Button1", "Button22", "Label13", "CheckBox12",
                           "CheckBox13", "CheckBox14", "Edit2", "CheckBox16"}) {
    ASSERT_NE(FindControl(name), nullptr) << name;
    EXPECT_LE(FindControl(name)->place.right(), half) << name;
  }
  for (const char* name : {"CheckBox15", "Label14", "Edit3", "CheckBox17", "Label15", "Edit4",
                           "CheckBox19", "Label19", "Edit5"}) {
    ASSERT_NE(FindControl(name), nullptr) << name;
    EXPECT_GE(FindControl(name)->place.x, half) << name;
  }
}

// The Info page keeps a band free across its width between the status and the slot row.
TEST(WindowDescription, TheActivityPanelFillsTheInfoPagesBandAboveTheSlotRow) {
  // Coordinates grow downwards, so the larger bottom of the two check boxes is the band's upper
  // limit, and the top of Label6 is its lower one.
  const int guardsBottom =
      std::max(FindControl("CheckBox1")->place.bottom(), FindControl("CheckBox11")->place.bottom());
  const int slotsTop = FindControl("Label6")->place.y;
  const Control* list = FindControl("activityList");
  ASSERT_NE(list, nullptr);
  EXPECT_GE(list->place.height, 150);
  // Both limits are strict: each of these controls begins below the check boxes and ends above the
  // slot row. It must also belong to TabSheet1, as coordinates on different pages say nothing
  // about each other.
  for (const char* name :
       {"activityList", "StateClient", "StateWalker", "StateAttacker", "StateVictim", "StateLooter",
        "StateScripter", "StateProtector", "HuntCounters", "AlarmOnWarnings"}) {
    const Control* control = FindControl(name);
    ASSERT_NE(control, nullptr) << name;
    EXPECT_EQ(PageOf(name), FindPage("TabSheet1")) << name;
    EXPECT_GT(control->place.y, guardsBottom) << name;
    EXPECT_LT(control->place.bottom(), slotsTop) << name;
  }
}

} // namespace
} // namespace vandrel::window

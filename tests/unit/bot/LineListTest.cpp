// The list lines the features work on: selection rules and change notifications.
#include "bot/LineList.h"
#include "bot/Errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vandrel {
namespace {

// Writes the three notifications into one list so that their order can be compared. The hooks
// capture this, so after attach() a Recorder must stay where it is and live as long as the list
// may call it.
struct Recorder {
  std::vector<std::string> events;
  void attach(LineList& list) {
    list.aboutToChange = [this] { events.push_back("before"); };
    list.changed = [this] { events.push_back("after"); };
    list.selectionChanged = [this](int row) { events.push_back("select " + std::to_string(row)); };
  }
};

// Filled before a Recorder is attached, so the notifications of setLines do not show up in the
// events of a test.
LineList ThreeLines() {
  LineList list;
  list.setLines({"a", "b", "c"});
  return list;
}

TEST(LineList, SelectingARowOutOfRangeThrowsAndClearsTheSelection) {
  // Row 3 is the first past the end. The negative row is -2 because -1 is the valid way to select
  // nothing.
  for (const int row : {3, 4, -2, 1000}) {
    LineList list = ThreeLines();
    // A row is selected first, so the -1 found afterwards shows that the failing call itself
    // dropped the selection.
    list.select(1);
    try {
      list.select(row);
      ADD_FAILURE() << "no error for row " << row;
    } catch (const ListIndexError& e) {
      EXPECT_EQ(std::string(e.what()), "List index (" + std::to_string(row) + ") out of bounds");
    }
    EXPECT_EQ(list.selected(), -1) << row;
  }
}

TEST(LineList, SelectAndClearTheSelection) {
  LineList list = ThreeLines();
  Recorder r;
  r.attach(list);
  list.select(2);
  list.select(2); // no change, no notification
  // Clearing goes through select(-1) and is announced like any other change of row.
  list.select(-1);
  EXPECT_EQ(list.selected(), -1);
  EXPECT_EQ(r.events, (std::vector<std::string>{"select 2", "select -1"}));
}

TEST(LineList, RemoveSelectedWithoutASelectionDoesNothing) {
  LineList list = ThreeLines();
  Recorder r;
  r.attach(list);
  list.removeSelected();
  EXPECT_EQ(list.lines(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(r.events.empty());
}

TEST(LineList, RemoveSelectedRemovesThatRowAndLeavesNoneSelected) {
  LineList list = ThreeLines();
  // Selected before the recorder is attached, so "select 1" is missing from the expected events.
  list.select(1);
  Recorder r;
  r.attach(list);
  list.removeSelected();
  EXPECT_EQ(list.lines(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(list.selected(), -1);
  EXPECT_EQ(r.events, (std::vector<std::string>{"before", "after", "select -1"}));
}

TEST(LineList, ChangesAreAnnouncedBeforeAndAfter) {
  LineList list;
  Recorder r;
  r.attach(list);
  list.append("x");
  list.append("y");
  EXPECT_EQ(list.lines(), (std::vector<std::string>{"x", "y"}));
  list.select(0);
  list.setLines({"p"});
  EXPECT_EQ(list.selected(), -1);
  list.clear();
  EXPECT_TRUE(list.empty());
  // The appends report no selection change, as nothing was selected. setLines drops row 0 and
  // reports "select -1" after its before/after pair. clear() reports "select -1" again although
  // the selection was already -1, unlike a repeated select() of the same row.
  EXPECT_EQ(r.events,
            (std::vector<std::string>{"before", "after", "before", "after", "select 0", "before",
                                      "after", "select -1", "before", "after", "select -1"}));
}

TEST(LineList, AtChecksTheRow) {
  LineList list = ThreeLines();
  EXPECT_EQ(list.at(2), "c");
  EXPECT_THROW(list.at(3), ListIndexError);
  // Here -1 is an error, although select() accepts it.
  EXPECT_THROW(list.at(-1), ListIndexError);
}

} // namespace
} // namespace vandrel

/*
 * Holds a list's rows and its selected row, and tells a view about both. Changes to the rows are
 * bracketed by aboutToChange and changed; selectionChanged follows only when the rows are already
 * in their new state.
 */
#include "bot/LineList.h"

#include "bot/Errors.h"

namespace vandrel {

const std::string& LineList::at(int row) const {
  if (row < 0 || row >= count())
    throw ListIndexError("List index (" + std::to_string(row) + ") out of bounds");
  return lines_[static_cast<std::size_t>(row)];
}

void LineList::append(std::string line) {
  notifyBefore();
  lines_.push_back(std::move(line));
  notifyAfter();
}

void LineList::removeSelected() {
  if (selected_ < 0 || selected_ >= count()) return;
  notifyBefore();
  lines_.erase(lines_.begin() + selected_);
  // The old index would now name the row that moved up into the gap, so the selection is dropped.
  selected_ = -1;
  notifyAfter();
  if (selectionChanged) selectionChanged(selected_);
}

void LineList::clear() {
  notifyBefore();
  lines_.clear();
  selected_ = -1;
  notifyAfter();
  if (selectionChanged) selectionChanged(selected_);
}

void LineList::setLines(std::vector<std::string> lines) {
  notifyBefore();
  lines_ = std::move(lines);
  selected_ = -1;
  notifyAfter();
  if (selectionChanged) selectionChanged(selected_);
}

void LineList::setSelected(int row) {
  if (row == selected_) return;
  selected_ = row;
  if (selectionChanged) selectionChanged(selected_);
}

void LineList::select(int row) {
  if (row < -1 || row >= count()) {
    // Cleared before the throw, so whoever catches the error finds -1 and not the previous row.
    setSelected(-1);
    throw ListIndexError("List index (" + std::to_string(row) + ") out of bounds");
  }
  setSelected(row);
}

} // namespace vandrel

#pragma once
// A list box's lines and selected row: the data the features work on and the window shows.
#include <functional>
#include <string>
#include <vector>

namespace vandrel {

class LineList {
public:
  int count() const { return static_cast<int>(lines_.size()); }
  bool empty() const { return lines_.empty(); }
  const std::vector<std::string>& lines() const { return lines_; }
  // Throws ListIndexError for a row that does not exist.
  const std::string& at(int row) const;

  void append(std::string line);
  // Removes the selected row; nothing happens without a selection. Leaves no row selected.
  void removeSelected();
  void clear();
  // Replaces every line; no row is selected afterwards.
  void setLines(std::vector<std::string> lines);

  int selected() const { return selected_; }
  // Selects row (-1 clears). A row outside -1..count-1 clears the selection and throws
  // ListIndexError("List index (row) out of bounds").
  void select(int row);

  // The window's view follows the list through these (either may be empty).
  std::function<void()> aboutToChange;
  std::function<void()> changed;
  std::function<void(int)> selectionChanged;

private:
  void notifyBefore() {
    if (aboutToChange) aboutToChange();
  }
  void notifyAfter() {
    if (changed) changed();
  }
  void setSelected(int row);
  std::vector<std::string> lines_;
  int selected_ = -1;
};

} // namespace vandrel

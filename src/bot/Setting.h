#pragma once
// One control value (a check box, an edit field, a caption) that the window shows and edits.
#include <functional>
#include <utility>

namespace vandrel {

template <class T> class Setting {
public:
  explicit Setting(T initial) : value_(std::move(initial)) {}
  const T& get() const { return value_; }
  operator const T&() const { return value_; }
  void set(const T& value) {
    if (value == value_) return;
    value_ = value;
    if (changed) changed(value_);
  }
  Setting& operator=(const T& value) {
    set(value);
    return *this;
  }
  // The window keeps its widget in step through this.
  std::function<void(const T&)> changed;

private:
  T value_;
};

} // namespace vandrel

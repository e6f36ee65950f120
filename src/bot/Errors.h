#pragma once
// Errors that leave a handler and are shown by the window's standard error box.
#include <stdexcept>
#include <string>

namespace vandrel {

// A list line or edit field that is not a number.
class ConversionError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A list row that does not exist.
class ListIndexError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace vandrel

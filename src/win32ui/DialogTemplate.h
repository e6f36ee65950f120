#pragma once
// An in-memory dialog template: the boxes need no resource file.
#include <windows.h>

#include <string>
#include <vector>

namespace vandrel::win32ui {

class DialogTemplate {
public:
  // Size in dialog units; the font is the window's Arial.
  DialogTemplate(const std::string& caption, short width, short height, DWORD style);
  // classAtom: 0x0080 button, 0x0081 edit, 0x0082 static.
  void add(WORD classAtom, const std::string& text, WORD id, short x, short y, short width,
           short height, DWORD style);
  const DLGTEMPLATE* get() const;

private:
  void word(WORD value) { data_.push_back(value); }
  void text(const std::string& value);
  void align();
  std::vector<WORD> data_;
};

inline constexpr WORD ButtonClass = 0x0080;
inline constexpr WORD EditClass = 0x0081;
inline constexpr WORD StaticClass = 0x0082;

} // namespace vandrel::win32ui

#include "win32ui/DialogTemplate.h"

#include <cstring>

namespace vandrel::win32ui {
namespace {

void Put32(std::vector<WORD>& data, DWORD value) {
  data.push_back(LOWORD(value));
  data.push_back(HIWORD(value));
}

} // namespace

DialogTemplate::DialogTemplate(const std::string& caption, short width, short height, DWORD style) {
  Put32(data_, style | DS_SETFONT);
  Put32(data_, 0); // extended style
  word(0);         // item count, counted up by add()
  for (short value : {short(0), short(0), width, height})
    word(static_cast<WORD>(value));
  word(0); // no menu
  word(0); // the standard dialog class
  text(caption);
  word(8); // point size of the font
  text("Arial");
}

void DialogTemplate::text(const std::string& value) {
  // Single-byte text as the window's code page gives it.
  const int length =
      MultiByteToWideChar(CP_ACP, 0, value.data(), static_cast<int>(value.size()), nullptr, 0);
  std::vector<WCHAR> wide(static_cast<std::size_t>(length) + 1, 0);
  MultiByteToWideChar(CP_ACP, 0, value.data(), static_cast<int>(value.size()), wide.data(), length);
  for (WCHAR c : wide)
    word(c);
}

void DialogTemplate::align() {
  if (data_.size() % 2 != 0) word(0); // items start on a DWORD boundary
}

void DialogTemplate::add(WORD classAtom, const std::string& caption, WORD id, short x, short y,
                         short width, short height, DWORD style) {
  align();
  Put32(data_, style | WS_CHILD | WS_VISIBLE);
  Put32(data_, 0);
  for (short value : {x, y, width, height})
    word(static_cast<WORD>(value));
  word(id);
  word(0xFFFF);
  word(classAtom);
  text(caption);
  word(0); // no creation data
  data_[4] = static_cast<WORD>(data_[4] + 1);
}

const DLGTEMPLATE* DialogTemplate::get() const {
  return reinterpret_cast<const DLGTEMPLATE*>(data_.data());
}

} // namespace vandrel::win32ui

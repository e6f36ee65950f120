#pragma once
// The frame's colours and fonts as GDI objects, made from the window description once.
#include "window/WindowDescription.h"

#include <windows.h>

namespace vandrel::win32ui {

inline COLORREF ToColorRef(window::Colour colour) {
  return RGB(colour.red, colour.green, colour.blue);
}

struct Fonts {
  HFONT window; // every control's, unless said otherwise
  HFONT header; // the header label
  HFONT editor; // the script editor's fixed-pitch font
  static const Fonts& get();
};

struct Brushes {
  HBRUSH frame;
  HBRUSH panel;
  HBRUSH header;
  static const Brushes& get();
};

} // namespace vandrel::win32ui

#include "win32ui/Style.h"

namespace vandrel::win32ui {
namespace {

HFONT MakeFont(const window::Font& font) {
  // A negative height asks for the character height in pixels, as the design gives it. The
  // system maps a missing family to one with its metrics (Wine: Liberation Sans for Arial).
  return CreateFontA(-font.pixelSize, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                     EASTEUROPE_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, font.family);
}

} // namespace

const Fonts& Fonts::get() {
  static const Fonts fonts{
      MakeFont(window::Frame().font),
      MakeFont(window::Frame().headerFont),
      // Courier New: the font scripts were written in; 13 px without smoothing.
      CreateFontA(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, EASTEUROPE_CHARSET,
                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                  FIXED_PITCH | FF_MODERN, "Courier New"),
  };
  return fonts;
}

const Brushes& Brushes::get() {
  const window::FrameStyle& style = window::Frame();
  static const Brushes brushes{CreateSolidBrush(ToColorRef(style.frame)),
                               CreateSolidBrush(ToColorRef(style.panel)),
                               CreateSolidBrush(ToColorRef(style.header))};
  return brushes;
}

} // namespace vandrel::win32ui

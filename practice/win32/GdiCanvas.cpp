/*
 * Draws filled boxes, outlines, ellipses, lines, text and shading on a device context that the
 * caller owns and must keep alive longer than the canvas. Pens and brushes are made for one call
 * and freed at its end, while the font, the clip region and the background mode stay set in the
 * context between calls. Text uses whatever font is selected, so setFont() comes before text().
 * The destructor puts back only the original font.
 */
#include "GdiCanvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vandrel::practice {

namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  // The explicit length keeps a terminator out of the count, so the string gets exactly the
  // characters of the text.
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// Selects a pen and a brush for one drawing and puts the old ones back.
class Tools {
public:
  // Takes over both handles, which callers create in the argument list and never free themselves.
  Tools(HDC dc, HPEN pen, HBRUSH brush)
      : dc_(dc), pen_(pen), brush_(brush), oldPen_(SelectObject(dc, pen)),
        oldBrush_(SelectObject(dc, brush)) {}
  ~Tools() {
    // GDI does not delete an object that is still selected, so the old pair goes back first.
    SelectObject(dc_, oldPen_);
    SelectObject(dc_, oldBrush_);
    DeleteObject(pen_);
    DeleteObject(brush_);
  }
  Tools(const Tools&) = delete;
  Tools& operator=(const Tools&) = delete;

private:
  HDC dc_;
  HGDIOBJ pen_, brush_, oldPen_, oldBrush_;
};

HPEN SolidPen(COLORREF colour, int width) {
  LOGBRUSH brush{BS_SOLID, colour, 0};
  return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, static_cast<DWORD>(width), &brush,
                      0, nullptr);
}

HBRUSH NoBrush() {
  LOGBRUSH brush{BS_NULL, 0, 0};
  return CreateBrushIndirect(&brush);
}

} // namespace

// Hue is in degrees and wraps at 360; saturation and value run from 0 to 255. Hue 30 at full
// saturation and value gives h = 0.5, c = 1 and x = 0.5, so case 0 yields (255, 128, 0).
COLORREF FromHsv(int hue, int saturation, int value) {
  const double s = saturation / 255.0, v = value / 255.0;
  const double c = v * s, h = (hue % 360) / 60.0;
  const double x = c * (1 - std::abs(std::fmod(h, 2.0) - 1));
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h)) {
  case 0:
    r = c, g = x;
    break;
  case 1:
    r = x, g = c;
    break;
  case 2:
    g = c, b = x;
    break;
  case 3:
    g = x, b = c;
    break;
  case 4:
    r = x, b = c;
    break;
  default:
    r = c, b = x;
    break;
  }
  // Added to all three channels, this lifts the strongest to v and leaves the weakest at v - c.
  const double m = v - c;
  auto byte = [m](double part) { return static_cast<BYTE>(std::lround((part + m) * 255)); };
  return RGB(byte(r), byte(g), byte(b));
}

// Each channel is capped by itself: at 150 percent, 100 becomes 150 and 200 stops at 255.
COLORREF Lighter(COLORREF colour, int percent) {
  auto part = [percent](int value) {
    return static_cast<BYTE>(std::min(255, value * percent / 100));
  };
  return RGB(part(GetRValue(colour)), part(GetGValue(colour)), part(GetBValue(colour)));
}

GdiCanvas::GdiCanvas(HDC dc) : dc_(dc) {
  // With an opaque background each pass of outlinedText() would paint over the one before.
  SetBkMode(dc_, TRANSPARENT);
}

GdiCanvas::~GdiCanvas() {
  if (font_) {
    SelectObject(dc_, originalFont_);
    DeleteObject(font_);
  }
}

void GdiCanvas::fill(const Box& box, COLORREF colour) {
  const RECT rect = box.rect();
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc_, &rect, brush);
  DeleteObject(brush);
}

void GdiCanvas::frame(const Box& box, COLORREF colour, int width, bool dashed) {
  HPEN pen = nullptr;
  if (dashed) {
    LOGBRUSH brush{BS_SOLID, colour, 0};
    pen = ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT, static_cast<DWORD>(width), &brush,
                       0, nullptr);
  } else {
    pen = SolidPen(colour, width);
  }
  Tools tools(dc_, pen, NoBrush());
  // Rectangle leaves out its right and bottom edges, so the added 1 centres those lines on x + w
  // and y + h, just past the area fill() covers.
  Rectangle(dc_, box.x, box.y, box.x + box.w + 1, box.y + box.h + 1);
}

void GdiCanvas::ellipse(const Box& box, COLORREF fill) {
  // Tools will pass this stock pen to DeleteObject, which is harmless for stock objects.
  Tools tools(dc_, static_cast<HPEN>(GetStockObject(NULL_PEN)), CreateSolidBrush(fill));
  Ellipse(dc_, box.x, box.y, box.x + box.w + 1, box.y + box.h + 1);
}

void GdiCanvas::ellipse(const Box& box, COLORREF fill, COLORREF outline, int width) {
  Tools tools(dc_, SolidPen(outline, width), CreateSolidBrush(fill));
  Ellipse(dc_, box.x, box.y, box.x + box.w + 1, box.y + box.h + 1);
}

void GdiCanvas::line(int x1, int y1, int x2, int y2, COLORREF colour, int width) {
  Tools tools(dc_, SolidPen(colour, width), NoBrush());
  MoveToEx(dc_, x1, y1, nullptr);
  LineTo(dc_, x2, y2);
}

void GdiCanvas::setFont(int pixels, bool bold) {
  // A negative height asks for the character height, without the internal leading.
  HFONT font = CreateFontA(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma");
  HGDIOBJ previous = SelectObject(dc_, font);
  // Only the first call meets the context's own font, which is kept for the destructor; later
  // calls free the font they replace, by now no longer selected.
  if (font_)
    DeleteObject(font_);
  else
    originalFont_ = previous;
  font_ = font;
}

void GdiCanvas::text(const Box& box, UINT format, const std::string& text, COLORREF colour) {
  RECT rect = box.rect();
  const std::wstring wide = Wide(text);
  SetTextColor(dc_, colour);
  // DT_VCENTER and DT_BOTTOM work only with DT_SINGLELINE; DT_NOPREFIX shows an ampersand as
  // itself, and DT_NOCLIP lets long text run out of the box.
  DrawTextW(dc_, wide.c_str(), static_cast<int>(wide.size()), &rect,
            format | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
}

void GdiCanvas::outlinedText(const Box& box, UINT format, const std::string& text,
                             COLORREF colour) {
  for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
    this->text(box.translated(dx, dy), format, text, RGB(0, 0, 0));
  // Drawn last, or the shifted black copies would cover it.
  this->text(box, format, text, colour);
}

void GdiCanvas::shade(const Box& box, BYTE alpha) {
  HDC dark = CreateCompatibleDC(dc_);
  // Made from dc_ because a new memory context holds a monochrome bitmap.
  HBITMAP pixel = CreateCompatibleBitmap(dc_, 1, 1);
  HGDIOBJ old = SelectObject(dark, pixel);
  SetPixel(dark, 0, 0, RGB(0, 0, 0));
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, 0};
  // Stretches the one black pixel over the box: with alpha 128, a channel of 200 drops to about
  // 100.
  AlphaBlend(dc_, box.x, box.y, box.w, box.h, dark, 0, 0, 1, 1, blend);
  SelectObject(dark, old);
  DeleteObject(pixel);
  DeleteDC(dark);
}

void GdiCanvas::clip(const Box& box) {
  HRGN region = CreateRectRgn(box.x, box.y, box.x + box.w, box.y + box.h);
  // Replaces any earlier clip rather than narrowing it, and copies the region, which can therefore
  // be deleted at once.
  SelectClipRgn(dc_, region);
  DeleteObject(region);
}

void GdiCanvas::unclip() {
  // Removes clipping altogether, so clip() calls do not nest.
  SelectClipRgn(dc_, nullptr);
}

} // namespace vandrel::practice

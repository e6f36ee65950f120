#pragma once
// The few drawing operations the practice window needs, over a GDI device context. Boxes are
// given as left, top, width and height, as the Linux window gives them.
#include <windows.h>

#include <string>

namespace vandrel::practice {

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  Box adjusted(int left, int top, int right, int bottom) const {
    return {x + left, y + top, w - left + right, h - top + bottom};
  }
  Box translated(int dx, int dy) const { return {x + dx, y + dy, w, h}; }
  int right() const { return x + w - 1; }
  int bottom() const { return y + h - 1; }
  int centreX() const { return x + (w - 1) / 2; }
  RECT rect() const { return {x, y, x + w, y + h}; }
};

COLORREF FromHsv(int hue, int saturation, int value);
COLORREF Lighter(COLORREF colour, int percent);

class GdiCanvas {
public:
  explicit GdiCanvas(HDC dc);
  ~GdiCanvas();
  GdiCanvas(const GdiCanvas&) = delete;
  GdiCanvas& operator=(const GdiCanvas&) = delete;

  void fill(const Box& box, COLORREF colour);
  void frame(const Box& box, COLORREF colour, int width = 1, bool dashed = false);
  void ellipse(const Box& box, COLORREF fill);
  void ellipse(const Box& box, COLORREF fill, COLORREF outline, int width);
  void line(int x1, int y1, int x2, int y2, COLORREF colour, int width);
  void setFont(int pixels, bool bold);
  // Format: DT_LEFT, DT_CENTER, DT_RIGHT with DT_TOP, DT_VCENTER, DT_BOTTOM.
  void text(const Box& box, UINT format, const std::string& text, COLORREF colour);
  // Black outline around the letters, so the text reads on any ground.
  void outlinedText(const Box& box, UINT format, const std::string& text, COLORREF colour);
  // Darkens a box, `alpha` of 255 being black.
  void shade(const Box& box, BYTE alpha);
  void clip(const Box& box);
  void unclip();

private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ originalFont_ = nullptr;
};

} // namespace vandrel::practice

/*
 * A Win32 window that paints the world with GDI and passes keys and right clicks to it. Windows
 * calls the static Procedure, which finds the object through a pointer stored with the window and
 * hands the message to handle. Input changes the world first, then runs the changed_ callback,
 * then asks for a repaint, and the drawing happens later in WM_PAINT. window_ also records who
 * closes the window: it is cleared before the program destroys it, and still set when the user
 * does.
 */
#include "GameWindow.h"

#include "GdiCanvas.h"

#include <array>
#include <initializer_list>
#include <string_view>

namespace vandrel::practice {

namespace {

constexpr const char* WindowClass = "VandrelPracticeClient";
constexpr const char* Title = "Tibianic (practice)";
// Has neither a sizing border nor a maximise box, so the client area keeps the Width x Height that
// the painting assumes.
constexpr DWORD Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// The high bits of the product differ widely even between neighbouring ids, so their hues lie
// apart. The result of >> 24 depends on the id alone, which keeps an item's colour steady from
// paint to paint.
COLORREF ItemColour(ItemId id) {
  const auto hash = static_cast<int>((id * 2654435761u) >> 24);
  return FromHsv(hash % 360, 150, 200);
}

COLORREF CreatureColour(const Creature& creature) {
  switch (creature.kind) {
  case CreatureKind::Player:
    return RGB(60, 110, 230);
  case CreatureKind::Monster:
    return RGB(200, 70, 60);
  case CreatureKind::Npc:
    return RGB(70, 170, 80);
  case CreatureKind::OtherPlayer:
    return RGB(70, 190, 200);
  case CreatureKind::GameMaster:
    return RGB(240, 200, 40);
  }
  // Covers a kind outside the cases above, which the language allows an enum to hold.
  return RGB(255, 255, 255);
}

// The flags are tested in a fixed order and the first match decides the picture. The last branch
// leaves the canvas with the 8-pixel font, so callers must set their own font again before they
// write text.
void DrawItem(GdiCanvas& canvas, const ItemTable& items, const Item& item, const Box& box) {
  const ItemKind& kind = items.kind(item.id);
  if (kind.flags & ClimbUp) {
    const COLORREF wood = RGB(150, 100, 50);
    canvas.line(box.x + 9, box.y + 3, box.x + 9, box.bottom() - 3, wood, 3);
    canvas.line(box.right() - 9, box.y + 3, box.right() - 9, box.bottom() - 3, wood, 3);
    for (int y = box.y + 7; y < box.bottom() - 3; y += 6)
      canvas.line(box.x + 9, y, box.right() - 9, y, wood, 3);
  } else if (kind.flags & BlocksWalk) {
    canvas.fill(box, RGB(58, 54, 50));
    canvas.frame(box.adjusted(1, 1, -2, -2), RGB(90, 84, 78));
  } else if (kind.flags & Body) {
    canvas.ellipse(box.adjusted(4, 10, -4, -4), RGB(110, 30, 30));
    canvas.text(box, DT_CENTER | DT_VCENTER, "x", RGB(230, 200, 200));
  } else {
    const Box inner = box.adjusted(7, 7, -7, -7);
    canvas.fill(inner, ItemColour(item.id));
    canvas.frame(inner, RGB(0, 0, 0));
    canvas.setFont(8, false);
    // Shows the count for more than one piece and the id otherwise.
    canvas.outlinedText(
        box.adjusted(0, 0, -1, 0), DT_BOTTOM | DT_RIGHT,
        std::to_string(item.count > 1 ? static_cast<std::uint32_t>(item.count) : item.id),
        RGB(255, 255, 255));
  }
}

// Lays the plain ground and puts at most one mark on it, tested in the order FallDown, RopeSpot,
// UseDown.
void DrawGround(GdiCanvas& canvas, const ItemTable& items, ItemId ground, const Box& box) {
  canvas.fill(box, RGB(104, 88, 70));
  canvas.frame(box.adjusted(0, 0, -1, -1), RGB(94, 79, 63));
  if (items.has(ground, FallDown)) {
    canvas.ellipse(box.adjusted(5, 5, -5, -5), RGB(0, 0, 0));
  } else if (items.has(ground, RopeSpot)) {
    canvas.ellipse(box.adjusted(8, 8, -8, -8), RGB(40, 32, 26), RGB(200, 180, 120), 2);
  } else if (items.has(ground, UseDown)) {
    for (int i = 6; i < SquarePixels - 4; i += 6) {
      canvas.line(box.x + i, box.y + 5, box.x + i, box.bottom() - 5, RGB(30, 30, 30), 2);
      canvas.line(box.x + 5, box.y + i, box.right() - 5, box.y + i, RGB(30, 30, 30), 2);
    }
  }
}

// Appends the parts (a chain of string + trips a false alarm of GCC 12's -Wrestrict).
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (const auto part : parts)
    joined.append(part);
  return joined;
}

// Gives the key the name that the world knows it by. Keys without a name of their own become
// "key_" and their code, so different keys never share a name.
std::string KeyName(WPARAM key) {
  switch (key) {
  case VK_UP:
    return "up";
  case VK_DOWN:
    return "down";
  case VK_LEFT:
    return "left";
  case VK_RIGHT:
    return "right";
  case VK_CONTROL:
    return "control";
  default:
    break;
  }
  // Windows uses the ASCII codes of the capitals and digits as key codes, so 'A' (65) only has to
  // be moved to 'a' (97), and digits pass unchanged.
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
    return std::string(1, static_cast<char>(key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key));
  // The function key codes are consecutive: VK_F5 - VK_F1 + 1 = 5 gives "f5". The temporary string
  // lives until the whole expression ends, so the view of it that Joined takes stays valid.
  if (key >= VK_F1 && key <= VK_F24) return Joined({"f", std::to_string(key - VK_F1 + 1)});
  return Joined({"key_", std::to_string(key)});
}

// Paints in layers, from the ground up to the logged-out shade, and each layer may cover those
// before it.
void PaintView(GdiCanvas& canvas, const World& world, const GameViewLayout& view) {
  const Creature& me = world.player();
  const Box area{view.playerLeft() - ViewHalfWidth * SquarePixels,
                 view.playerTop() - ViewHalfHeight * SquarePixels,
                 (2 * ViewHalfWidth + 1) * SquarePixels, (2 * ViewHalfHeight + 1) * SquarePixels};
  canvas.fill(area, RGB(0, 0, 0));
  canvas.clip(area);
  // Places a position relative to the player's square. It does not look at z, so creatures on
  // other floors must be sorted out by the caller.
  auto boxOf = [&](Position at) {
    return Box{view.playerLeft() + (at.x - me.pos.x) * SquarePixels,
               view.playerTop() + (at.y - me.pos.y) * SquarePixels, SquarePixels, SquarePixels};
  };
  for (int dy = -ViewHalfHeight; dy <= ViewHalfHeight; ++dy) {
    for (int dx = -ViewHalfWidth; dx <= ViewHalfWidth; ++dx) {
      const Position at{me.pos.x + dx, me.pos.y + dy, me.pos.z};
      const Tile* tile = world.tile(at);
      // Where the world has no tile, the black background stays.
      if (!tile) continue;
      const Box box = boxOf(at);
      DrawGround(canvas, world.items(), tile->ground, box);
      // Goes backwards so that the first entry is drawn last and ends up on top, followed by the
      // tile's top items.
      for (auto it = tile->down.rbegin(); it != tile->down.rend(); ++it)
        DrawItem(canvas, world.items(), **it, box);
      for (const auto& item : tile->top)
        DrawItem(canvas, world.items(), *item, box);
    }
  }
  if (world.walking()) {
    const auto goal = world.destination();
    canvas.frame(boxOf({static_cast<int>(goal[0]), static_cast<int>(goal[1]), me.pos.z})
                     .adjusted(2, 2, -2, -2),
                 RGB(250, 220, 60), 2, true);
  }
  // Must come after the tiles, because DrawItem may have switched to the tiny font.
  canvas.setFont(10, true);
  for (const auto& creature : world.creatures()) {
    if (creature.dead || creature.pos.z != me.pos.z) continue;
    if (creature.kind == CreatureKind::Player && !world.loggedIn()) continue;
    // Allows one square more than the view, since a creature just below it still has its name and
    // bar inside. The clip cuts off the rest.
    if (std::abs(creature.pos.x - me.pos.x) > ViewHalfWidth + 1 ||
        std::abs(creature.pos.y - me.pos.y) > ViewHalfHeight + 1)
      continue;
    const Box box = boxOf(creature.pos);
    canvas.ellipse(box.adjusted(6, 8, -6, -2), CreatureColour(creature), RGB(0, 0, 0), 1);
    // A creature counts as the target when its id equals the world's target cell.
    if (creature.id == world.targetCell())
      canvas.frame(box.adjusted(1, 1, -2, -2), RGB(255, 40, 40), 2);
    const int percent = creature.healthPercent();
    const Box bar{box.x + 3, box.y - 2, 26, 4};
    canvas.fill(bar, RGB(0, 0, 0));
    const COLORREF health = percent > 60   ? RGB(0, 190, 0)
                            : percent > 30 ? RGB(220, 200, 0)
                                           : RGB(220, 30, 30);
    // Of the 26 pixels, 24 lie inside the border. At 75 percent the right edge moves in by 24 * 25
    // / 100 + 1 = 7, which leaves 18 filled.
    canvas.fill(bar.adjusted(1, 1, -(24 * (100 - percent)) / 100 - 1, -1), health);
    const Box label{box.x + box.w / 2 - 60, box.y - 15, 120, 12};
    canvas.outlinedText(label, DT_CENTER | DT_VCENTER, creature.name,
                        Lighter(CreatureColour(creature), 140));
    // Speech goes 12 pixels higher, one label height, so it does not cover the name.
    if (!creature.speech.empty())
      canvas.outlinedText(label.translated(0, -12), DT_CENTER | DT_VCENTER,
                          Joined({creature.name, " says: ", creature.speech}), RGB(250, 240, 90));
  }
  if (!world.statusText().empty())
    canvas.outlinedText(area.adjusted(4, 0, -4, -6), DT_BOTTOM | DT_CENTER, world.statusText(),
                        RGB(255, 255, 255));
  if (!world.loggedIn()) {
    // Shades everything drawn so far, the status text included, before the notice is written on
    // top.
    canvas.shade(area, 170);
    canvas.outlinedText(area, DT_CENTER | DT_VCENTER, "Logged out", RGB(255, 255, 255));
  }
  // The panel lies outside the view, so nothing of it would show if the clip stayed on.
  canvas.unclip();
}

// y runs down the panel, and each block adds its own height to it. left comes from paint and fixes
// how much width remains.
void PaintPanel(GdiCanvas& canvas, const World& world, int left) {
  const Creature& me = world.player();
  const int width = GameWindow::Width - left - 8;
  int y = 14;
  canvas.setFont(13, true);
  canvas.text({left, y, width, 18}, DT_LEFT | DT_TOP, me.name, RGB(255, 255, 255));
  y += 22;
  canvas.setFont(11, false);
  // Draws one bar at the current y and moves y below it, through the captured reference.
  auto bar = [&](const char* label, int value, int maximum, COLORREF colour) {
    const Box frame{left, y, width, 14};
    canvas.fill(frame, RGB(50, 50, 55));
    // Guards the division. With a width of 180 and 45 of 60 points, 180 * 15 / 60 = 45 pixels are
    // cut off and 135 stay. Values outside the range are clamped for the fill but written out as
    // they are.
    if (maximum > 0)
      canvas.fill(
          frame.adjusted(0, 0, -(width * (maximum - std::clamp(value, 0, maximum))) / maximum, 0),
          colour);
    canvas.text(frame, DT_CENTER | DT_VCENTER,
                Joined({label, " ", std::to_string(value), " / ", std::to_string(maximum)}),
                RGB(255, 255, 255));
    y += 18;
  };
  bar("HP", me.hp, me.maxHp, RGB(170, 30, 30));
  bar("MP", world.mp(), world.maxMp(), RGB(40, 60, 180));
  const Creature* target = world.creatureById(world.targetCell());
  const std::string lines[] = {
      Joined({"Cap: ", std::to_string(world.cap())}),
      Joined({"Position: ", std::to_string(me.pos.x), ", ", std::to_string(me.pos.y), ", ",
              std::to_string(me.pos.z)}),
      Joined({"Target: ", target ? std::string_view(target->name) : std::string_view("none")}),
      Joined({"Walking: ", world.walking() ? "yes" : "no"})};
  for (const auto& line : lines) {
    canvas.text({left, y, width, 14}, DT_LEFT | DT_TOP, line, RGB(210, 210, 210));
    y += 15;
  }
  y += 6;
  const std::array<std::pair<int, const char*>, 3> slotList{
      {{6, "Left"}, {9, "Ring"}, {10, "Ammo"}}};
  int x = left;
  for (const auto& [number, name] : slotList) {
    const Box box{x, y + 12, 32, 32};
    // Set anew for each slot, because drawing the previous slot's item may have left the 8-pixel
    // font behind.
    canvas.setFont(11, false);
    canvas.text({x, y, 40, 12}, DT_LEFT | DT_TOP, name, RGB(160, 160, 160));
    canvas.fill(box, RGB(60, 60, 66));
    if (const ItemPtr& item = world.slot(number)) DrawItem(canvas, world.items(), *item, box);
    x += 44;
  }
  y += 52;
  // Ends early once the panel reaches the bottom of the window, even if more containers are open.
  for (int c = 0; c < ContainerRecords && y < GameWindow::Height - 40; ++c) {
    const OpenContainer& open = world.containers()[static_cast<std::size_t>(c)];
    if (!open.item) continue;
    const int volume = world.items().kind(open.item->id).volume;
    // The items of the container before may have changed the font.
    canvas.setFont(11, false);
    canvas.text(
        {left, y, width, 14}, DT_LEFT | DT_TOP,
        Joined({std::to_string(c), ": ", open.name, " (",
                std::to_string(open.item->contents.size()), "/", std::to_string(volume), ")"}),
        RGB(230, 210, 150));
    y += 15;
    // Keeps perRow above zero for the division and remainder below.
    const int perRow = std::max(1, width / 30);
    for (int k = 0; k < volume && y < GameWindow::Height - 30; ++k) {
      const Box box{left + (k % perRow) * 30, y + (k / perRow) * 30, 28, 28};
      canvas.fill(box, RGB(60, 60, 66));
      // Cells beyond the contents stay grey, which shows the free room in the container.
      if (k < static_cast<int>(open.item->contents.size()))
        DrawItem(canvas, world.items(), *open.item->contents[static_cast<std::size_t>(k)],
                 box.adjusted(-2, -2, 2, 2));
    }
    // Counts started rows as whole ones: 20 cells at 6 to a row give (20 + 5) / 6 = 4 rows, so y
    // moves on by 126.
    y += ((volume + perRow - 1) / perRow) * 30 + 6;
  }
}

} // namespace

// changed is called after each key and right-button event without a test for emptiness, so it must
// hold a function. The world must outlive the window.
GameWindow::GameWindow(World& world, std::function<void()> changed)
    : world_(world), changed_(std::move(changed)) {}

GameWindow::~GameWindow() {
  destroy();
}

// Passes this as the last argument of CreateWindowExA, from where Procedure picks it up. On
// failure window_ stays null, error is filled in and false is returned.
bool GameWindow::create(std::string& error) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = WindowClass;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  RegisterClassA(&windowClass);
  RECT outer{0, 0, Width, Height};
  // Grows the wanted client size by the title bar and borders, since CreateWindowExA takes outer
  // sizes.
  AdjustWindowRect(&outer, Style, FALSE);
  window_ = CreateWindowExA(0, WindowClass, Title, Style, CW_USEDEFAULT, CW_USEDEFAULT,
                            outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                            instance, this);
  if (!window_) {
    error = Joined({"cannot create the window (error ", std::to_string(GetLastError()), ")"});
    return false;
  }
  return true;
}

void GameWindow::show() {
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
}

// Can be called again, or without a window, because the handle is cleared on the first call. The
// destructor relies on this.
void GameWindow::destroy() {
  HWND window = window_;
  window_ = nullptr; // so WM_DESTROY knows the program did it
  if (window) DestroyWindow(window);
}

void GameWindow::repaint() {
  // FALSE asks for no erasing, as paint covers the whole client area anyway.
  if (window_) InvalidateRect(window_, nullptr, FALSE);
}

// Works from the outer size, frame included. Without a window the rectangle stays empty and the
// layout is made from zeros.
GameViewLayout GameWindow::layout() const {
  RECT outer{};
  if (window_) GetWindowRect(window_, &outer);
  return GameViewLayout::FromOuterSize(outer.right - outer.left, outer.bottom - outer.top);
}

// WM_NCCREATE carries the pointer given to CreateWindowExA, and it is stored with the window for
// later messages. Messages that arrive before it find no object yet and get the default treatment.
LRESULT CALLBACK GameWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<GameWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<GameWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!self) return DefWindowProcA(window, message, wParam, lParam);
  return self->handle(window, message, wParam, lParam);
}

LRESULT GameWindow::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  // Keys pressed with Alt, and F10, arrive as WM_SYSKEYDOWN and so go to the default handling
  // below.
  case WM_KEYDOWN:
  case WM_KEYUP:
    key(wParam, lParam, message == WM_KEYDOWN);
    return 0;
  case WM_RBUTTONDOWN:
  case WM_RBUTTONUP:
    rightButton(lParam, message == WM_RBUTTONDOWN);
    return 0;
  case WM_ERASEBKGND:
    // Claims that the background is already erased, which avoids a flash before each paint.
    return 1;
  case WM_PAINT: {
    PAINTSTRUCT paintStruct;
    // BeginPaint also marks the area as painted. Without it Windows would keep sending WM_PAINT.
    HDC target = BeginPaint(window, &paintStruct);
    paint(target);
    EndPaint(window, &paintStruct);
    return 0;
  }
  case WM_DESTROY: {
    // Closed by the user: the program ends. Closed by the control interface: it runs on.
    const bool byUser = window_ != nullptr;
    // Keeps a later destroy or repaint from using the dead handle.
    window_ = nullptr;
    if (byUser) PostQuitMessage(0);
    return 0;
  }
  default:
    return DefWindowProcA(window, message, wParam, lParam);
  }
}

void GameWindow::key(WPARAM virtualKey, LPARAM flags, bool down) {
  // Bit 30 says that the key was already down before this message. It is set on every key-up as
  // well, hence the test of down.
  const bool repeat = down && (flags & (1 << 30)) != 0;
  if (virtualKey == VK_CONTROL) controlDown_ = down;
  if (repeat) return;
  // Either source is enough. A key message posted by another program does not change GetKeyState,
  // but does set controlDown_. GetKeyState in turn knows of a Control pressed while another window
  // had the focus.
  const bool control = controlDown_ || GetKeyState(VK_CONTROL) < 0;
  world_.key(KeyName(virtualKey), down, control);
  changed_();
  repaint();
}

void GameWindow::rightButton(LPARAM point, bool down) {
  // The halves are signed: a point just left of the client area has 0xFFFF as x, which must become
  // -1 and not 65535.
  const int x = static_cast<short>(LOWORD(point)), y = static_cast<short>(HIWORD(point));
  const auto [dx, dy] = layout().squareAt(x, y);
  std::optional<std::pair<int, int>> square;
  // Outside the view the square stays empty, but the world still hears of the button and the
  // pixel.
  if (std::abs(dx) <= ViewHalfWidth && std::abs(dy) <= ViewHalfHeight)
    square = std::make_pair(dx, dy);
  world_.rightButton(down, x, y, square);
  changed_();
  repaint();
}

void GameWindow::paint(HDC target) {
  // Drawn off screen first, so the window never shows half a picture.
  HDC buffer = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, Width, Height);
  HGDIOBJ old = SelectObject(buffer, bitmap);
  {
    // The inner block ends the canvas's life before the picture is copied and the device context
    // under it is deleted.
    GdiCanvas canvas(buffer);
    canvas.fill({0, 0, Width, Height}, RGB(28, 28, 32));
    const GameViewLayout view = layout();
    PaintView(canvas, world_, view);
    PaintPanel(canvas, world_, view.playerLeft() + (ViewHalfWidth + 1) * SquarePixels + 14);
  }
  BitBlt(target, 0, 0, Width, Height, buffer, 0, 0, SRCCOPY);
  // GDI does not delete a bitmap that is still selected into a device context, so the old one is
  // put back first.
  SelectObject(buffer, old);
  DeleteObject(bitmap);
  DeleteDC(buffer);
}

} // namespace vandrel::practice

/*
 * Paints the world as a game view with a side panel, and turns key and right-button events into
 * calls on World. Each paint reads the world afresh and keeps nothing between paints, so a change
 * shows once update() has led to the next paintEvent. Painting and mouse handling both go through
 * layout(), which makes a click land on the square drawn under it. The world is held by reference
 * and must outlive the window.
 */
#include "PracticeWindow.h"

#include <array>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vandrel::practice {

namespace {

constexpr int WindowWidth = 800;
constexpr int WindowHeight = 600;

// Multiplying by a large odd constant and keeping bits 24 and up spreads neighbouring ids over
// different hues, so the same id has the same colour in each paint. Id 1 gives 2654435761 >> 24 =
// 158, which is its hue.
QColor ItemColour(ItemId id) {
  const auto hash = static_cast<int>((id * 2654435761u) >> 24);
  return QColor::fromHsv(hash % 360, 150, 200);
}

QColor CreatureColour(const Creature& creature) {
  switch (creature.kind) {
  case CreatureKind::Player:
    return QColor(60, 110, 230);
  case CreatureKind::Monster:
    return QColor(200, 70, 60);
  case CreatureKind::Npc:
    return QColor(70, 170, 80);
  case CreatureKind::OtherPlayer:
    return QColor(70, 190, 200);
  case CreatureKind::GameMaster:
    return QColor(240, 200, 40);
  }
  // Reached only when kind holds a value outside the cases above. Without a default label the
  // compiler can still warn when a new kind is not handled.
  return Qt::white;
}

// Draws the text four times in black, shifted one pixel each way, and once in colour on top, which
// keeps it readable on any ground. The painter is left with the given colour as its pen.
void OutlinedText(QPainter& painter, const QRect& box, int flags, const QString& text,
                  QColor colour) {
  painter.setPen(Qt::black);
  for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
    painter.drawText(box.translated(dx, dy), flags, text);
  painter.setPen(colour);
  painter.drawText(box, flags, text);
}

// The first matching flag decides the picture, so an item with both ClimbUp and BlocksWalk is
// drawn as a ladder. The save and restore keep the pens, the brush and the 8-pixel font from
// leaking into the caller's later drawing.
void DrawItem(QPainter& painter, const ItemTable& items, const Item& item, const QRect& box) {
  const ItemKind& kind = items.kind(item.id);
  painter.save();
  if (kind.flags & ClimbUp) {
    painter.setPen(QPen(QColor(150, 100, 50), 3));
    painter.drawLine(box.left() + 9, box.top() + 3, box.left() + 9, box.bottom() - 3);
    painter.drawLine(box.right() - 9, box.top() + 3, box.right() - 9, box.bottom() - 3);
    // In a box 32 pixels high, bottom() is top + 31, so the rungs lie at offsets 7, 13, 19 and 25.
    for (int y = box.top() + 7; y < box.bottom() - 3; y += 6)
      painter.drawLine(box.left() + 9, y, box.right() - 9, y);
  } else if (kind.flags & BlocksWalk) {
    painter.fillRect(box, QColor(58, 54, 50));
    painter.setPen(QColor(90, 84, 78));
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height.
    // Taking 2 off the right and bottom therefore leaves the same one-pixel margin on all four
    // sides.
    painter.drawRect(box.adjusted(1, 1, -2, -2));
  } else if (kind.flags & Body) {
    painter.setBrush(QColor(110, 30, 30));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(box.adjusted(4, 10, -4, -4));
    painter.setPen(QColor(230, 200, 200));
    painter.drawText(box, Qt::AlignCenter, "x");
  } else {
    const QRect inner = box.adjusted(7, 7, -7, -7);
    painter.fillRect(inner, ItemColour(item.id));
    painter.setPen(Qt::black);
    painter.drawRect(inner);
    QFont font = painter.font();
    font.setPixelSize(8);
    painter.setFont(font);
    // A stack shows its count and a single item shows its id, so a small number in the corner can
    // mean either.
    OutlinedText(painter, box.adjusted(0, 0, -1, 0), Qt::AlignBottom | Qt::AlignRight,
                 item.count > 1 ? QString::number(item.count) : QString::number(item.id),
                 Qt::white);
  }
  painter.restore();
}

// Paints plain ground first and then at most one mark on it. FallDown wins over RopeSpot, and
// RopeSpot over UseDown.
void DrawGround(QPainter& painter, const ItemTable& items, ItemId ground, const QRect& box) {
  painter.save();
  // drawRect fills with the current brush, so a brush left by the caller would cover the ground
  // colour just painted.
  painter.setBrush(Qt::NoBrush);
  painter.fillRect(box, QColor(104, 88, 70));
  painter.setPen(QColor(94, 79, 63));
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  if (items.has(ground, FallDown)) {
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(box.adjusted(5, 5, -5, -5));
  } else if (items.has(ground, RopeSpot)) {
    painter.setBrush(QColor(40, 32, 26));
    painter.setPen(QPen(QColor(200, 180, 120), 2));
    painter.drawEllipse(box.adjusted(8, 8, -8, -8));
  } else if (items.has(ground, UseDown)) {
    painter.setPen(QPen(QColor(30, 30, 30), 2));
    for (int i = 6; i < SquarePixels - 4; i += 6) {
      painter.drawLine(box.left() + i, box.top() + 5, box.left() + i, box.bottom() - 5);
      painter.drawLine(box.left() + 5, box.top() + i, box.right() - 5, box.top() + i);
    }
  }
  painter.restore();
}

} // namespace

PracticeWindow::PracticeWindow(World& world, QWidget* parent) : QWidget(parent), world_(world) {
  setWindowTitle("Tibianic (practice)");
  setFixedSize(WindowWidth, WindowHeight);
  setFocusPolicy(Qt::StrongFocus);
  // Tells Qt not to clear the background before a paint. paintEvent must therefore cover the whole
  // widget itself, which its first fillRect does.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Measures the window with its frame, because FromOuterSize works from the outer size. The result
// is worked out on each call and not stored, since the frame's size can change once the window is
// on the screen.
GameViewLayout PracticeWindow::layout() const {
  const QRect outer = frameGeometry();
  return GameViewLayout::FromOuterSize(outer.width(), outer.height());
}

void PracticeWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(28, 28, 32));
  const GameViewLayout view = layout();
  paintView(painter, view);
  // playerLeft() is the left edge of the player's square, so adding half the view and that square
  // itself reaches the view's right edge. The panel starts 14 pixels beyond it.
  paintPanel(painter, view.playerLeft() + (ViewHalfWidth + 1) * SquarePixels + 14);
}

// Draws from the bottom up: tiles, the walking goal, creatures, the status text and last the
// logged-out shade. A later step covers an earlier one, so the order matters.
void PracticeWindow::paintView(QPainter& painter, const GameViewLayout& view) {
  const Creature& me = world_.player();
  const QRect area(view.playerLeft() - ViewHalfWidth * SquarePixels,
                   view.playerTop() - ViewHalfHeight * SquarePixels,
                   (2 * ViewHalfWidth + 1) * SquarePixels, (2 * ViewHalfHeight + 1) * SquarePixels);
  painter.fillRect(area, Qt::black);
  painter.save();
  // Names, speech and creatures at the edge reach past the view, and without the clip they would
  // paint over the window around it.
  painter.setClipRect(area);
  // Maps a world position to its square on screen, relative to the player, who stays in the
  // middle. The floor is ignored, so callers must pass or filter for positions on the player's own
  // floor.
  auto boxOf = [&](Position at) {
    return QRect(view.playerLeft() + (at.x - me.pos.x) * SquarePixels,
                 view.playerTop() + (at.y - me.pos.y) * SquarePixels, SquarePixels, SquarePixels);
  };
  for (int dy = -ViewHalfHeight; dy <= ViewHalfHeight; ++dy) {
    for (int dx = -ViewHalfWidth; dx <= ViewHalfWidth; ++dx) {
      const Position at{me.pos.x + dx, me.pos.y + dy, me.pos.z};
      const Tile* tile = world_.tile(at);
      // A position without a tile keeps the black laid down before.
      if (!tile) continue;
      const QRect box = boxOf(at);
      DrawGround(painter, world_.items(), tile->ground, box);
      // The list is walked backwards so that its first entry is painted last and lies uppermost.
      // The tile's top items are then painted over these.
      for (auto it = tile->down.rbegin(); it != tile->down.rend(); ++it)
        DrawItem(painter, world_.items(), **it, box);
      for (const auto& item : tile->top)
        DrawItem(painter, world_.items(), *item, box);
    }
  }
  if (world_.walking()) {
    const auto goal = world_.destination();
    painter.setPen(QPen(QColor(250, 220, 60), 2, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(boxOf({static_cast<int>(goal[0]), static_cast<int>(goal[1]), me.pos.z})
                         .adjusted(2, 2, -2, -2));
  }
  QFont font = painter.font();
  font.setPixelSize(10);
  font.setBold(true);
  painter.setFont(font);
  // Skips the dead, those on other floors, and the player while logged out.
  for (const auto& creature : world_.creatures()) {
    if (creature.dead || creature.pos.z != me.pos.z) continue;
    if (creature.kind == CreatureKind::Player && !world_.loggedIn()) continue;
    // One square beyond the view is let through on purpose: the name and health bar lie above a
    // creature's square, so those of a creature just below the view are still partly visible.
    if (std::abs(creature.pos.x - me.pos.x) > ViewHalfWidth + 1 ||
        std::abs(creature.pos.y - me.pos.y) > ViewHalfHeight + 1)
      continue;
    const QRect box = boxOf(creature.pos);
    painter.setBrush(CreatureColour(creature));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawEllipse(box.adjusted(6, 8, -6, -2));
    if (creature.id == world_.targetCell()) {
      painter.setBrush(Qt::NoBrush);
      painter.setPen(QPen(QColor(255, 40, 40), 2));
      painter.drawRect(box.adjusted(1, 1, -2, -2));
    }
    const int percent = creature.healthPercent();
    const QRect bar(box.left() + 3, box.top() - 2, 26, 4);
    painter.fillRect(bar, Qt::black);
    // The limits are exclusive: 60 percent is already yellow and 30 percent already red.
    const QColor health = percent > 60   ? QColor(0, 190, 0)
                          : percent > 30 ? QColor(220, 200, 0)
                                         : QColor(220, 30, 30);
    // The one-pixel border leaves 24 of the bar's 26 pixels for health. At 50 percent the right
    // edge moves in by 24 * 50 / 100 + 1 = 13, which leaves 12 pixels filled.
    painter.fillRect(bar.adjusted(1, 1, -(24 * (100 - percent)) / 100 - 1, -1), health);
    const QRect label(box.center().x() - 60, box.top() - 15, 120, 12);
    OutlinedText(painter, label, Qt::AlignCenter, QString::fromStdString(creature.name),
                 CreatureColour(creature).lighter(140));
    if (!creature.speech.empty())
      OutlinedText(painter, label.translated(0, -12), Qt::AlignCenter,
                   QString::fromStdString(creature.name + " says: " + creature.speech),
                   QColor(250, 240, 90));
  }
  if (!world_.statusText().empty())
    OutlinedText(painter, area.adjusted(4, 0, -4, -6), Qt::AlignBottom | Qt::AlignHCenter,
                 QString::fromStdString(world_.statusText()), Qt::white);
  if (!world_.loggedIn()) {
    // Comes after everything else in the view, so the half-transparent black dims the status text
    // too, and only the words on top stay bright.
    painter.fillRect(area, QColor(0, 0, 0, 170));
    OutlinedText(painter, area, Qt::AlignCenter, "Logged out", Qt::white);
  }
  painter.restore();
}

// Lays out the panel from top to bottom. y is the running position, and each block moves it down
// by its own height before the next is drawn.
void PracticeWindow::paintPanel(QPainter& painter, int left) {
  const Creature& me = world_.player();
  const int width = WindowWidth - left - 8;
  int y = 14;
  QFont font = painter.font();
  font.setPixelSize(13);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(left, y, width, 18), Qt::AlignLeft, QString::fromStdString(me.name));
  y += 22;
  font.setBold(false);
  font.setPixelSize(11);
  painter.setFont(font);
  // Captures y by reference and moves it on, so each call draws its bar below the one before.
  auto bar = [&](const QString& label, int value, int maximum, QColor colour) {
    const QRect frame(left, y, width, 14);
    painter.fillRect(frame, QColor(50, 50, 55));
    // A maximum of zero would divide by zero, so only the empty frame is drawn then. With a width
    // of 200 and 30 of 120 points, 200 * 90 / 120 = 150 pixels are cut off and 50 stay. The value
    // is clamped for the fill alone; the text shows it as it is.
    if (maximum > 0)
      painter.fillRect(
          frame.adjusted(0, 0, -(width * (maximum - std::clamp(value, 0, maximum))) / maximum, 0),
          colour);
    painter.setPen(Qt::white);
    painter.drawText(frame, Qt::AlignCenter,
                     QString("%1 %2 / %3").arg(label).arg(value).arg(maximum));
    y += 18;
  };
  bar("HP", me.hp, me.maxHp, QColor(170, 30, 30));
  bar("MP", world_.mp(), world_.maxMp(), QColor(40, 60, 180));
  painter.setPen(QColor(210, 210, 210));
  // The lookup may find no creature, and the target line then says "none".
  const Creature* target = world_.creatureById(world_.targetCell());
  const QStringList lines{
      QString("Cap: %1").arg(world_.cap()),
      QString("Position: %1, %2, %3").arg(me.pos.x).arg(me.pos.y).arg(me.pos.z),
      QString("Target: %1").arg(target ? QString::fromStdString(target->name) : QString("none")),
      QString("Walking: %1").arg(world_.walking() ? "yes" : "no")};
  for (const auto& line : lines) {
    painter.drawText(QRect(left, y, width, 14), Qt::AlignLeft, line);
    y += 15;
  }
  y += 6;
  // Pairs the number that World::slot takes with the title shown above the box.
  const std::array<std::pair<int, const char*>, 3> slotList{
      {{6, "Left"}, {9, "Ring"}, {10, "Ammo"}}};
  int x = left;
  for (const auto& [number, name] : slotList) {
    const QRect box(x, y + 12, 32, 32);
    painter.setPen(QColor(160, 160, 160));
    painter.drawText(QRect(x, y, 40, 12), Qt::AlignLeft, name);
    painter.fillRect(box, QColor(60, 60, 66));
    if (const ItemPtr& item = world_.slot(number)) DrawItem(painter, world_.items(), *item, box);
    x += 44;
  }
  // Steps over the 12-pixel title and the 32-pixel box, with 8 pixels to spare.
  y += 52;
  // Stops when the window's height is used up, so containers with higher numbers may not be shown.
  for (int c = 0; c < ContainerRecords && y < WindowHeight - 40; ++c) {
    const OpenContainer& open = world_.containers()[static_cast<std::size_t>(c)];
    if (!open.item) continue;
    const int volume = world_.items().kind(open.item->id).volume;
    painter.setPen(QColor(230, 210, 150));
    painter.setFont(font);
    painter.drawText(QRect(left, y, width, 14), Qt::AlignLeft,
                     QString("%1: %2 (%3/%4)")
                         .arg(c)
                         .arg(QString::fromStdString(open.name))
                         .arg(open.item->contents.size())
                         .arg(volume));
    y += 15;
    // At least one column, because perRow is used as a divisor below.
    const int perRow = std::max(1, width / 30);
    for (int k = 0; k < volume && y < WindowHeight - 30; ++k) {
      // Fills row by row: with 5 cells to a row, cell 7 falls in column 2 of row 1, at left + 60
      // and y + 30.
      const QRect box(left + (k % perRow) * 30, y + (k / perRow) * 30, 28, 28);
      painter.fillRect(box, QColor(60, 60, 66));
      if (k < static_cast<int>(open.item->contents.size()))
        DrawItem(painter, world_.items(), *open.item->contents[static_cast<std::size_t>(k)],
                 box.adjusted(-2, -2, 2, 2));
    }
    // Rounds up to whole rows: 8 cells at 5 to a row give (8 + 4) / 5 = 2 rows, or 60 pixels, plus
    // a gap of 6.
    y += ((volume + perRow - 1) / perRow) * 30 + 6;
  }
}

void PracticeWindow::keyPressEvent(QKeyEvent* event) {
  keyEvent(event, true);
}
void PracticeWindow::keyReleaseEvent(QKeyEvent* event) {
  keyEvent(event, false);
}

// Turns a Qt key into the lower-case name the world expects and passes on the press or release.
// Auto-repeat is dropped, so holding a key reaches the world as one press and one release.
void PracticeWindow::keyEvent(QKeyEvent* event, bool down) {
  if (event->isAutoRepeat()) return;
  QString name;
  switch (event->key()) {
  case Qt::Key_Up:
    name = "up";
    break;
  case Qt::Key_Down:
    name = "down";
    break;
  case Qt::Key_Left:
    name = "left";
    break;
  case Qt::Key_Right:
    name = "right";
    break;
  case Qt::Key_Control:
    name = "control";
    break;
  default:
    name = QKeySequence(event->key()).toString().toLower();
    break;
  }
  // A key without a text form still gets a distinct name, made from its number.
  if (name.isEmpty()) name = QString("key_%1").arg(event->key());
  world_.key(name.toStdString(), down, (event->modifiers() & Qt::ControlModifier) != 0);
  update();
}

void PracticeWindow::mousePressEvent(QMouseEvent* event) {
  mouseEvent(event, true);
}
void PracticeWindow::mouseReleaseEvent(QMouseEvent* event) {
  mouseEvent(event, false);
}

// Handles the right button only. The world gets the pixel in any case, but a square only when the
// click lies inside the view.
void PracticeWindow::mouseEvent(QMouseEvent* event, bool down) {
  if (event->button() != Qt::RightButton) return;
  const int x = static_cast<int>(event->position().x()),
            y = static_cast<int>(event->position().y());
  const auto [dx, dy] = layout().squareAt(x, y);
  std::optional<std::pair<int, int>> square;
  // dx and dy count squares from the player. In the 15 x 11 view (7, 5) is the far corner and
  // still counts, while (8, 0) is sent without a square.
  if (std::abs(dx) <= ViewHalfWidth && std::abs(dy) <= ViewHalfHeight)
    square = std::make_pair(dx, dy);
  world_.rightButton(down, x, y, square);
  update();
}

} // namespace vandrel::practice

// TabSheet2 "Cavebot": the route, the monsters, the loot list and the victim tracker's switch.
#include "core/Bot.h"
#include "ui/Bindings.h"
#include "ui/ErrorBoxes.h"
#include "ui/Features.h"
#include "ui/PageKit.h"
#include "ui/QtText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QToolTip>
#include <QVBoxLayout>

namespace vandrel {

namespace {

// A position line's tooltip is its place in numbers; the line itself stays as stored.
class RoutePlaceTips : public QObject {
public:
  // Owned by the view and so deleted with it. The filter sits on the viewport because that is
  // where an item view gets its tooltip events, with positions in the coordinates indexAt expects.
  explicit RoutePlaceTips(QListView* view) : QObject(view), view_(view) {
    view->viewport()->installEventFilter(this);
  }

protected:
  // Other events return false and go on to the view as usual. Tooltip events end here, whether a
  // tip is shown or hidden.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return false;
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = view_->indexAt(help->pos());
    // Empty both for a point outside the rows and for a line that is no position entry; in either
    // case a tip still open is hidden below.
    const auto place =
        index.isValid()
            ? WaypointList::PositionEntryPlace(FromQt(index.data(Qt::DisplayRole).toString()))
            : std::nullopt;
    if (place)
      QToolTip::showText(help->globalPos(), ToQt(PlaceText(*place)), view_->viewport(),
                         view_->visualRect(index));
    else
      QToolTip::hideText();
    return true;
  }

private:
  QListView* view_;
};

// Builds the widgets as children of the page, while the returned layout has no parent until the
// caller adds it to its grid. The click handlers keep references to the waypoint list and the
// error boxes, so both must outlive the page.
QLayout* RouteColumn(PageContext& context, QWidget* page) {
  WaypointList& w = context.features.waypoints;
  ErrorBoxes& errors = context.errors;
  auto* column = new QVBoxLayout;
  column->addWidget(MakeLabel(page, "Label3", QStringLiteral("Waypoints")));
  QListView* way = MakeList(page, "way", context.bot.way, errors);
  new RoutePlaceTips(way);
  column->addWidget(way, 1);

  // One table row per button, with the click handler as a member pointer, lets a single loop make
  // them all. The order of the rows decides the places in the grid.
  struct RouteButton {
    const char* name;
    const char* caption;
    void (WaypointList::*click)();
  };
  const RouteButton buttons[] = {
      {"Button3", "+", &WaypointList::Button3Click},
      {"Button5", "-", &WaypointList::Button5Click},
      {"Button27", "Clear", &WaypointList::Button27Click},
      {"Button8", "Rope", &WaypointList::Button8Click},
      {"Button9", "Ladder", &WaypointList::Button9Click},
      {"Button14", "Label", &WaypointList::Button14Click},
      {"Button10", "Use on up", &WaypointList::Button10Click},
      {"Button11", "Use on down", &WaypointList::Button11Click},
      {"Button12", "Use on left", &WaypointList::Button12Click},
      {"Button13", "Use on right", &WaypointList::Button13Click},
      {"Button17", "Up", &WaypointList::Button17Click},
      {"Button18", "Down", &WaypointList::Button18Click},
      {"Button19", "Left", &WaypointList::Button19Click},
      {"Button20", "Right", &WaypointList::Button20Click},
  };
  auto* grid = new QGridLayout;
  grid->setSpacing(2);
  int i = 0;
  // The table is local and gone when a button is clicked, so each handler copies its member
  // pointer instead of referring to the row.
  for (const auto& b : buttons) {
    // Three buttons to a grid row, filled from the left: Ladder has i = 4 and lands in row 1,
    // column 1, counted from 0. A new entry in the middle of the table shifts all the later ones.
    grid->addWidget(MakeButton(page, b.name, QString::fromLatin1(b.caption), errors,
                               [&w, click = b.click] { (w.*click)(); }),
                    i / 3, i % 3);
    ++i;
  }
  column->addLayout(grid);
  column->addWidget(MakeCheckBox(page, "CheckBox2", QStringLiteral("Enable walker"),
                                 context.bot.controls.CheckBox2));
  return column;
}

// Works like the route column, with the attacker's handlers. The slider's steps at the end depend
// on their order: range, then binding, then the attacker's own handler.
QLayout* MonsterColumn(PageContext& context, QWidget* page) {
  Attacker& a = context.features.attacker;
  ErrorBoxes& errors = context.errors;
  Controls& c = context.bot.controls;
  auto* column = new QVBoxLayout;
  column->addWidget(MakeLabel(page, "Label4", QStringLiteral("Monsters")));
  column->addWidget(MakeList(page, "monlist", context.bot.monlist, errors), 1);
  auto* edit = new QHBoxLayout;
  edit->addWidget(
      MakeButton(page, "Button4", QStringLiteral("+"), errors, [&a] { a.Button4Click(); }));
  edit->addWidget(
      MakeButton(page, "Button6", QStringLiteral("-"), errors, [&a] { a.Button6Click(); }));
  column->addLayout(edit);
  column->addWidget(
      MakeCheckBox(page, "CheckBox3", QStringLiteral("Enable Attacker"), c.CheckBox3));
  auto* Label7 = MakeLabel(page, "Label7", QStringLiteral("If bot freeze and dont attack or move"));
  Label7->setWordWrap(true);
  column->addWidget(Label7);
  column->addWidget(
      MakeButton(page, "Button2", QStringLiteral("Unstuck"), errors, [&a] { a.Button2Click(); }));
  auto* Label16 = MakeLabel(page, "Label16", QString());
  // The label starts empty and takes its text from the control, now and whenever that changes.
  BindLabel(Label16, c.Label16);
  column->addWidget(Label16);
  auto* sqmrange = new QSlider(Qt::Horizontal, page);
  sqmrange->setObjectName(QStringLiteral("sqmrange"));
  // Set before the binding: once bound, a new range could clamp the slider and write the clamped
  // number back as if the user had moved it.
  sqmrange->setRange(2, 8);
  sqmrange->setPageStep(1);
  sqmrange->setTickPosition(QSlider::TicksBelow);
  sqmrange->setTickInterval(1);
  BindSlider(sqmrange, c.sqmrange);
  // Connected after BindSlider on purpose: Qt calls handlers in the order of connection, so
  // c.sqmrange already holds the new number when sqmrangeChange runs. It also runs when the
  // program, not the user, changes the value and thereby moves the slider.
  QObject::connect(sqmrange, &QSlider::valueChanged, page,
                   [&a, &errors] { errors.guard([&a] { a.sqmrangeChange(); }); });
  column->addWidget(sqmrange);
  auto* Label17 = MakeLabel(page, "Label17", QStringLiteral("Attack range. In cave use 3"));
  Label17->setWordWrap(true);
  column->addWidget(Label17);
  return column;
}

QLayout* LootColumn(PageContext& context, QWidget* page) {
  Looter& l = context.features.looter;
  ErrorBoxes& errors = context.errors;
  auto* column = new QVBoxLayout;
  column->addWidget(MakeLabel(page, "Label5", QStringLiteral("Looter")));
  column->addWidget(MakeList(page, "lootids", context.bot.lootids, errors), 1);
  auto* edit = new QHBoxLayout;
  edit->addWidget(
      MakeButton(page, "Button7", QStringLiteral("+"), errors, [&l] { l.Button7Click(); }));
  edit->addWidget(
      MakeButton(page, "Button21", QStringLiteral("-"), errors, [&l] { l.Button21Click(); }));
  column->addLayout(edit);
  column->addWidget(MakeCheckBox(page, "CheckBox4", QStringLiteral("Enable Looter"),
                                 context.bot.controls.CheckBox4));

  auto* GroupBox2 = new QGroupBox(QStringLiteral("Advanced"), page);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  // Given the group box as parent, the layout becomes the box's own; the widgets put in it are
  // therefore made as children of GroupBox2, not of the page.
  auto* advanced = new QVBoxLayout(GroupBox2);
  advanced->addWidget(MakeCheckBox(GroupBox2, "CheckBox18", QStringLiteral("Never follow victim"),
                                   context.bot.controls.CheckBox18));
  advanced->addWidget(
      MakeLabel(GroupBox2, "Label18",
                QStringLiteral("and dont walk onto body.\nPrefered only for Slime Trainer")));
  column->addWidget(GroupBox2);
  return column;
}

} // namespace

// Joins the three columns into one page. addLayout takes over each returned layout, and the page,
// as a child of the given parent, is deleted with it.
QWidget* BuildCavebotPage(PageContext& context, QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setObjectName(QStringLiteral("TabSheet2"));
  auto* grid = new QGridLayout(page);
  grid->addLayout(RouteColumn(context, page), 0, 0);
  grid->addLayout(MonsterColumn(context, page), 0, 1);
  grid->addLayout(LootColumn(context, page), 0, 2);
  // Spare width is shared 4 : 3 : 3, so of 1000 pixels the route gets about 400 and the others 300
  // each, unless a column's minimum width needs more.
  grid->setColumnStretch(0, 4);
  grid->setColumnStretch(1, 3);
  grid->setColumnStretch(2, 3);
  // Row 1, column 0, one row high and three columns wide: the note runs beneath all the columns.
  grid->addWidget(MakeLabel(page, "Label21",
                            QStringLiteral("Cavebot in testphase. Please send feedback on forums")),
                  1, 0, 1, 3);
  return page;
}

} // namespace vandrel

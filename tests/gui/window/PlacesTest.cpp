// Where the controls stand, for every control whose place the window's design gives: the
// frame's header, column and page area, the two halves of the Protector page, and the labels
// that stand over their fields. Measured on the shown window, page by page.
#include "WindowFixture.h"
#include "WindowTestMain.h"

#include <QApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace vandrel::test {
namespace {

// Places that name a reference in their description, Under, Inside and LeftOf, need
// Rule::reference set; the others are judged against the page, the window, the panel or the
// column.
enum class Place {
  LeftHalf,   // of its page
  RightHalf,  // of its page
  Under,      // below the reference, starting not left of it
  Inside,     // within the reference (a group box)
  TopLeft,    // of the window
  TopRight,   // of the window
  LeftOf,     // on the same row, to the left of the reference
  LeftColumn, // left of the page area
  RightOfColumn,
};

// Indexed by the numeric value of Place, so both lists must keep the same order: LeftOf is 6 and
// picks "left of". A new place needs its name at the same position.
const char* const PlaceNames[] = {"left half", "right half",  "under",
                                  "inside",    "top left",    "top right",
                                  "left of",   "left column", "right of the column"};

struct Rule {
  const char* page; // the navigation button that shows the page; null for the frame
  const char* control;
  Place place;
  const char* reference = nullptr;
};

// Each row is checked on its own, so a control may have several: CheckBox12 must be in the left
// half and also under Label13.
const Rule Rules[] = {
    // The frame.
    {nullptr, "BCLabel1", Place::TopLeft},
    {nullptr, "BCButton2", Place::TopRight},
    {nullptr, "BCButton7", Place::TopRight},
    {nullptr, "BCButton7", Place::LeftOf, "BCButton2"},
    {nullptr, "BCButton1", Place::LeftColumn},
    {nullptr, "BCButton11", Place::LeftColumn},
    {nullptr, "Panel1", Place::RightOfColumn},
    // Info.
    {"BCButton3", "ComboBox1", Place::Under, "Label6"},
    {"BCButton3", "Button15", Place::Under, "Label6"},
    {"BCButton3", "Button16", Place::Under, "Label6"},
    // Cavebot.
    {"BCButton4", "way", Place::Under, "Label3"},
    {"BCButton4", "Button2", Place::Under, "Label7"},
    {"BCButton4", "Label17", Place::Under, "sqmrange"},
    {"BCButton4", "CheckBox18", Place::Inside, "GroupBox2"},
    {"BCButton4", "Label18", Place::Inside, "GroupBox2"},
    // Scripter.
    {"BCButton5", "Edit6", Place::Under, "Label20"},
    // Other.
    {"BCButton6", "hotkey1", Place::Under, "Label9"},
    {"BCButton6", "idof", Place::Under, "Label10"},
    {"BCButton6", "ComboBox2", Place::Under, "Label11"},
    {"BCButton6", "Edit1", Place::Under, "Label12"},
    {"BCButton6", "hoty", Place::Inside, "GroupBox3"},
    {"BCButton6", "dbg", Place::Inside, "GroupBox4"},
    {"BCButton6", "Button24", Place::Inside, "GroupBox4"},
    // Protector: the white list scan on the left, the slot refills on the right.
    {"BCButton9", "Label8", Place::LeftHalf},
    {"BCButton9", "whitelist", Place::LeftHalf},
    {"BCButton9", "Button1", Place::LeftHalf},
    {"BCButton9", "Button22", Place::LeftHalf},
    {"BCButton9", "Label13", Place::LeftHalf},
    {"BCButton9", "CheckBox12", Place::LeftHalf},
    {"BCButton9", "CheckBox13", Place::LeftHalf},
    {"BCButton9", "CheckBox14", Place::LeftHalf},
    {"BCButton9", "Edit2", Place::LeftHalf},
    {"BCButton9", "CheckBox16", Place::LeftHalf},
    {"BCButton9", "CheckBox12", Place::Under, "Label13"},
    {"BCButton9", "CheckBox13", Place::Under, "Label13"},
    {"BCButton9", "CheckBox14", Place::Under, "Label13"},
    {"BCButton9", "CheckBox15", Place::RightHalf},
    {"BCButton9", "Label14", Place::RightHalf},
    {"BCButton9", "Edit3", Place::RightHalf},
    {"BCButton9", "CheckBox17", Place::RightHalf},
    {"BCButton9", "Label15", Place::RightHalf},
    {"BCButton9", "Edit4", Place::RightHalf},
    {"BCButton9", "CheckBox19", Place::RightHalf},
    {"BCButton9", "Label19", Place::RightHalf},
    {"BCButton9", "Edit5", Place::RightHalf},
};

class PlacesTest : public QObject {
  Q_OBJECT

private slots:
  // Walks the rules in order, brings up the page each one names, and compares rectangles that are
  // all in window coordinates.
  void controlsStandWhereTheDesignPutsThem() {
    WindowFixture f;
    MainWindow& window = *f.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Mapping to the window makes controls with different parents comparable. An unknown name
    // gives an empty rectangle, which the validity check below turns into a reported failure.
    const auto rectOf = [&](const char* name) {
      auto* widget = window.findChild<QWidget*>(QString::fromLatin1(name));
      if (!widget) return QRect();
      return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    };
    // Panel and column are measured once, before any page is clicked, so the rules rest on the
    // frame staying put when pages change.
    const QRect panel = rectOf("Panel1");
    const QRect column = rectOf("BCButton1").united(rectOf("BCButton11"));
    // Misplaced controls are collected instead of stopping at the first, so one run shows them
    // all.
    QStringList wrong;
    for (const Rule& rule : Rules) {
      if (rule.page) {
        QTest::mouseClick(window.findChild<QPushButton*>(QString::fromLatin1(rule.page)),
                          Qt::LeftButton);
        // Lets pending layout and show events run, so the sizes read next belong to the page just
        // opened.
        QApplication::processEvents();
      }
      const QRect r = rectOf(rule.control);
      const QRect ref = rule.reference ? rectOf(rule.reference) : QRect();
      const QWidget* page = window.pages()->currentWidget();
      const QRect pageRect(page->mapTo(&window, QPoint(0, 0)), page->size());
      // For a page starting at 100 and 600 wide the middle is 400: a left-half control may reach
      // pixel 399, a right-half one may start at 400.
      const int middle = pageRect.left() + pageRect.width() / 2;
      // A missing or empty control fails here, as does a named reference that can't be found, and
      // the switch is then skipped.
      bool ok = r.isValid() && (!rule.reference || ref.isValid());
      if (ok) switch (rule.place) {
        case Place::LeftHalf:
          ok = r.left() >= pageRect.left() && r.right() < middle;
          break;
        case Place::RightHalf:
          ok = r.left() >= middle && r.right() <= pageRect.right();
          break;
        case Place::Under:
          // With a reference whose left is 20 and bottom 49, the control passes with its left at
          // 16 or more and its top from 50 to 148. The upper limit keeps a label from being
          // matched with something far down the page.
          ok = r.top() > ref.bottom() && r.left() >= ref.left() - 4 && r.top() - ref.bottom() < 100;
          break;
        case Place::Inside:
          ok = ref.contains(r);
          break;
        case Place::TopLeft:
          // The 4 pixels allow a slight overlap with the panel: if its top is 60, a bottom edge up
          // to 63 still counts as header.
          ok = r.right() < window.width() / 2 && r.bottom() < panel.top() + 4;
          break;
        case Place::TopRight:
          ok = r.left() > window.width() / 2 && r.bottom() < panel.top() + 4;
          break;
        case Place::LeftOf:
          // The last two tests ask that the vertical spans overlap, not that the tops line up:
          // spans 10 to 40 and 30 to 60 share a row.
          ok = r.right() < ref.left() && r.top() < ref.bottom() && ref.top() < r.bottom();
          break;
        case Place::LeftColumn:
          // Being left of the panel isn't enough; the control must also start within 40 pixels of
          // the window's left edge.
          ok = r.right() < panel.left() && r.left() < 40;
          break;
        case Place::RightOfColumn:
          ok = r.left() > column.right();
          break;
        }
      // Gives the measured position and size next to the place expected; a control that wasn't
      // found shows as 0,0 0x0.
      if (!ok)
        wrong << QStringLiteral("%1 (%2,%3 %4x%5) not %6 %7")
                     .arg(QString::fromLatin1(rule.control))
                     .arg(r.x())
                     .arg(r.y())
                     .arg(r.width())
                     .arg(r.height())
                     .arg(QString::fromLatin1(PlaceNames[int(rule.place)]))
                     .arg(QString::fromLatin1(rule.reference ? rule.reference : ""));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
  }
};

} // namespace
} // namespace vandrel::test

int main(int argc, char** argv) {
  return vandrel::test::RunWindowTests<vandrel::test::PlacesTest>(argc, argv);
}

#include "PlacesTest.moc"

// The window's list boxes over their lines: each change of a list reaches the view as the rows
// it inserts, removes or changes, never as a reset, so the view keeps its selection by itself.
// Driven through the route list's own buttons where there is one.
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "ui/ErrorBoxes.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QTest>

namespace vandrel::test {
namespace {

// The model's signals in the order they came, as "inserted 3-3", "removed 1-1", "changed 0-2",
// "moved", "reset".
struct SignalLog {
  QStringList events;
  explicit SignalLog(QAbstractItemModel* model) {
    const auto range = [this](const char* what) {
      return [this, what](const QModelIndex&, int first, int last) {
        events << QStringLiteral("%1 %2-%3").arg(QLatin1String(what)).arg(first).arg(last);
      };
    };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, range("inserted"));
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, range("removed"));
    QObject::connect(model, &QAbstractItemModel::dataChanged,
                     [this](const QModelIndex& from, const QModelIndex& to) {
                       events << QStringLiteral("changed %1-%2").arg(from.row()).arg(to.row());
                     });
    QObject::connect(model, &QAbstractItemModel::rowsMoved, [this] { events << "moved"; });
    QObject::connect(model, &QAbstractItemModel::modelReset, [this] { events << "reset"; });
  }
};

struct RouteList : WindowFixture {
  QListView* view = find<QListView>("way");
  // Fails the test at the first signal that does not fit the rows the model reports.
  QAbstractItemModelTester tester{view->model(),
                                  QAbstractItemModelTester::FailureReportingMode::QtTest};
  std::unique_ptr<SignalLog> log;

  explicit RouteList(std::vector<std::string> lines, int selected) {
    bot().way.setLines(std::move(lines));
    bot().way.select(selected);
    log = std::make_unique<SignalLog>(view->model());
  }
  void click(const char* name) { find<QAbstractButton>(name)->click(); }
  QStringList shown() const {
    QStringList rows;
    for (int r = 0; r < view->model()->rowCount(); ++r)
      rows << view->model()->index(r, 0).data().toString();
    return rows;
  }
  QStringList lines() { return ToStrings(bot().way.lines()); }
  int viewSelection() const {
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
  }
  static QStringList ToStrings(const std::vector<std::string>& lines) {
    QStringList out;
    for (const auto& l : lines)
      out << QString::fromStdString(l);
    return out;
  }
};

class ListModelTest : public QObject {
  Q_OBJECT
private slots:
  void theRouteButtonsSignalTheRowsTheyChange_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("selectionAfter");
    // Adding keeps the chosen row (the walker's next step); deleting takes it away.
    QTest::newRow("add") << "Button3" << QStringList{"inserted 3-3"} << 1;
    QTest::newRow("up") << "Button17" << QStringList{"inserted 3-3", "inserted 4-4"} << 1;
    QTest::newRow("down") << "Button18" << QStringList{"inserted 3-3", "inserted 4-4"} << 1;
    QTest::newRow("delete") << "Button5" << QStringList{"removed 1-1"} << -1;
    QTest::newRow("clear") << "Button27" << QStringList{"removed 0-2"} << -1;
  }
  void theRouteButtonsSignalTheRowsTheyChange() {
    QFETCH(QString, button);
    QFETCH(QStringList, events);
    QFETCH(int, selectionAfter);
    RouteList f({"007D00007D00000007", "ladder", ":hunt"}, 1);
    QCOMPARE(f.viewSelection(), 1);
    f.click(button.toLatin1().constData());
    QCOMPARE(f.log->events, events);
    QCOMPARE(f.shown(), f.lines());
    QCOMPARE(f.bot().way.selected(), selectionAfter);
    QCOMPARE(f.viewSelection(), selectionAfter);
    QVERIFY(f.window->errors().openMessages().isEmpty());
  }

  void loadingAProfileChangesOnlyTheRowsThatDiffer() {
    InTemporaryFolder folder;
    QDir(".").mkdir("2");
    QFile file("2/wpt.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("007D00007D00000007\r\nrope384\r\n");
    file.close();
    RouteList f({"007D00007D00000007", "ladder", ":hunt"}, 2);
    f.find<QComboBox>("ComboBox1")->setCurrentIndex(2);
    f.click("Button15");
    QCOMPARE(f.log->events, (QStringList{"changed 1-1", "removed 2-2"}));
    QCOMPARE(f.shown(), (QStringList{"007D00007D00000007", "rope384"}));
    // A loaded list has no chosen row, in the list and in the view alike.
    QCOMPARE(f.bot().way.selected(), -1);
    QCOMPARE(f.viewSelection(), -1);
  }

  // Whatever the new lines, the view ends up showing them, through row signals alone.
  void replacedLinesReachTheViewAsRowChanges_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("same lines") << QStringList{"a", "b"} << QStringList{"a", "b"} << QStringList{};
    QTest::newRow("from none") << QStringList{} << QStringList{"a", "b"}
                               << QStringList{"inserted 0-1"};
    QTest::newRow("to none") << QStringList{"a", "b"} << QStringList{}
                             << QStringList{"removed 0-1"};
    QTest::newRow("in the middle")
        << QStringList{"a", "d"} << QStringList{"a", "b", "c", "d"} << QStringList{"inserted 1-2"};
    QTest::newRow("first goes") << QStringList{"a", "b", "c"} << QStringList{"b", "c"}
                                << QStringList{"removed 0-0"};
    // Of two equal lines one goes; which one cannot be told from the lines.
    QTest::newRow("one of a pair") << QStringList{"a", "b", "b", "c"} << QStringList{"a", "b", "c"}
                                   << QStringList{"removed 2-2"};
    QTest::newRow("all new, fewer") << QStringList{"a", "b", "c"} << QStringList{"x", "y"}
                                    << QStringList{"changed 0-1", "removed 2-2"};
    QTest::newRow("all new, more") << QStringList{"a"} << QStringList{"x", "y", "z"}
                                   << QStringList{"changed 0-0", "inserted 1-2"};
    QTest::newRow("oldest out, newest in")
        << QStringList{"a", "b", "c"} << QStringList{"b", "c", "d"} << QStringList{"changed 0-2"};
  }
  void replacedLinesReachTheViewAsRowChanges() {
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QStringList, events);
    const auto lines = [](const QStringList& rows) {
      std::vector<std::string> out;
      for (const QString& r : rows)
        out.push_back(r.toStdString());
      return out;
    };
    RouteList f(lines(before), -1);
    f.bot().way.setLines(lines(after));
    QCOMPARE(f.log->events, events);
    QCOMPARE(f.shown(), after);
  }

  // The user's click still chooses the row in the list after rows came and went.
  void aClickChoosesTheRowAfterChanges() {
    RouteList f({"a", "b", "c"}, 0);
    f.bot().way.append("d");
    f.view->selectionModel()->select(f.view->model()->index(3, 0),
                                     QItemSelectionModel::ClearAndSelect);
    QCOMPARE(f.bot().way.selected(), 3);
    f.bot().way.removeSelected();
    f.view->selectionModel()->select(f.view->model()->index(2, 0),
                                     QItemSelectionModel::ClearAndSelect);
    QCOMPARE(f.bot().way.selected(), 2);
  }
};

} // namespace
} // namespace vandrel::test

int main(int argc, char** argv) {
  return vandrel::test::RunWindowTests<vandrel::test::ListModelTest>(argc, argv);
}

#include "ListModelTest.moc"

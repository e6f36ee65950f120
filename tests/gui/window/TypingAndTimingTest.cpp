// The slot box as a user types into it, and the task timers measured against the clock.
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "ui/ErrorBoxes.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace vandrel::test {
namespace {

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class TypingAndTimingTest : public QObject {
  Q_OBJECT

  // Replaces the box's text as a user does: select all, type.
  static void typeInto(QComboBox* box, const char* text) {
    QLineEdit* edit = box->lineEdit();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QString::fromLatin1(text));
  }

private slots:
  // The slot is the item whose text the box shows: "Slot 0" to "Slot 5" are 0 to 5, and any
  // other text is no slot (-1), so Save refuses with the message for ./-1/.
  void theSlotFollowsTheTypedText() {
    InTemporaryFolder folder;
    QDir(".").mkdir("1");
    QDir(".").mkdir("3");
    WriteFile("1/wpt.txt", "old route\r\n");
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QTest::mouseClick(f.find<QPushButton>("BCButton3"), Qt::LeftButton);
    auto* box = f.find<QComboBox>("ComboBox1");
    auto* save = f.find<QPushButton>("Button16");
    f.bot().way.setLines({"007D00007D00000007"});

    // Chosen from the list with the arrow keys: Slot 0, then Slot 1.
    box->lineEdit()->setFocus();
    QTest::keyClick(box->lineEdit(), Qt::Key_Down);
    QTest::keyClick(box->lineEdit(), Qt::Key_Down);
    QCOMPARE(box->currentText(), QStringLiteral("Slot 1"));
    QCOMPARE(f.bot().controls.ComboBox1.get(), 1);

    typeInto(box, "foo");
    QCOMPARE(box->currentText(), QStringLiteral("foo"));
    QCOMPARE(f.bot().controls.ComboBox1.get(), -1);
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(f.window->errors().openMessages(),
             QStringList{QStringLiteral("Unable to create file \"./-1/wpt.txt\"")});
    QCOMPARE(FileBytes("1/wpt.txt"), QByteArray("old route\r\n"));

    // Typing an item's text chooses that item.
    typeInto(box, "Slot 3");
    QCOMPARE(f.bot().controls.ComboBox1.get(), 3);
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(FileBytes("3/wpt.txt"), QByteArray("007D00007D00000007\r\n"));
    QCOMPARE(FileBytes("1/wpt.txt"), QByteArray("old route\r\n"));

    // Back to a text that is no item: no slot again.
    typeInto(box, "Slot 31");
    QCOMPARE(f.bot().controls.ComboBox1.get(), -1);
  }

  // A task timer never ticks before its period is over (a coarse timer may come 5% early).
  // Each of the thirteen is started, in four rounds at different moments, with a period that
  // lies off the round values a coarse timer is moved to, and its first tick is timed.
  void everyTaskTimerWaitsItsFullPeriod() {
    WindowFixture f;
    const char* const names[] = {"informator", "walker", "Atacker",   "TLooter",   "follower",
                                 "Scripter",   "Timer3", "whitel",    "restacker", "GMalarm",
                                 "Timer1",     "Timer2", "newsletter"};
    struct Measure {
      int periodMs = 0;
      qint64 firstTickNs = -1;
      QElapsedTimer clock;
    };
    std::vector<Measure> measures(std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
      QTimer* timer = f.window->timer(QString::fromLatin1(names[i]));
      QVERIFY2(timer, names[i]);
      Measure& m = measures[i];
      QObject::connect(timer, &QTimer::timeout, timer, [&m] {
        if (m.firstTickNs < 0) m.firstTickNs = m.clock.nsecsElapsed();
      });
    }
    QStringList early;
    for (int round = 0; round < 4; ++round) {
      QTest::qWait(3 + 7 * round); // another phase against the clock's round values
      for (std::size_t i = 0; i < std::size(names); ++i) {
        Measure& m = measures[i];
        m.periodMs = 211 + 17 * static_cast<int>(i) + round;
        m.firstTickNs = -1;
        m.clock.start();
        f.window->timer(QString::fromLatin1(names[i]))->start(m.periodMs);
      }
      QTRY_VERIFY_WITH_TIMEOUT(std::all_of(measures.begin(), measures.end(),
                                           [](const Measure& m) { return m.firstTickNs >= 0; }),
                               5000);
      for (std::size_t i = 0; i < std::size(names); ++i)
        if (measures[i].firstTickNs < qint64(measures[i].periodMs) * 1000000)
          early << QStringLiteral("%1 after %2 of %3 ms")
                       .arg(QString::fromLatin1(names[i]))
                       .arg(double(measures[i].firstTickNs) / 1e6, 0, 'f', 2)
                       .arg(measures[i].periodMs);
    }
    QVERIFY2(early.isEmpty(), qPrintable(early.join(QStringLiteral("; "))));
  }
};

} // namespace
} // namespace vandrel::test

int main(int argc, char** argv) {
  return vandrel::test::RunWindowTests<vandrel::test::TypingAndTimingTest>(argc, argv);
}

#include "TypingAndTimingTest.moc"

#include "ui/MainWindow.h"

#include "ui/AppSettings.h"
#include "ui/Bindings.h"
#include "ui/ClientChooser.h"
#include "ui/ErrorBoxes.h"
#include "ui/NewsFetcher.h"
#include "ui/OwnWindowNames.h"
#include "ui/PageKit.h"
#include "ui/QtText.h"
#include "ui/ScripterPage.h"
#include "ui/TaskTimerDriver.h"
#include "ui/TextFile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

namespace vandrel {

namespace {

const char* const ProductTitle = "Vandrel 2";
constexpr int HeaderHeight = 40;
constexpr int ColumnLeft = 8;
constexpr int ColumnWidth = 120;
constexpr int ColumnButtonHeight = 40;
constexpr int ColumnSpacing = 8;
constexpr int NewsTimeoutMs = 30000;

// GroupBox1: the coloured frame. The window has no title bar, so it is dragged by this.
class FrameBox : public QWidget {
public:
  FrameBox(MainWindow& window) : QWidget(&window), window_(window) {
    setObjectName(QStringLiteral("GroupBox1"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(73, 23, 180));
    setPalette(colours);
  }

protected:
  void mousePressEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint();
    window_.GroupBox1MouseDown(at.x(), at.y());
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint();
    window_.GroupBox1MouseMove(at.x(), at.y());
  }
  void mouseReleaseEvent(QMouseEvent*) override { window_.GroupBox1MouseUp(); }

private:
  MainWindow& window_;
};

QFont WindowFont() {
  // Liberation Sans has Arial's metrics, so the layout holds where Arial is missing.
  QFont font;
  font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  font.setPixelSize(11);
  font.setBold(true);
  return font;
}

QString FrameButtonStyle(const char* background) {
  return QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid "
                        "rgba(255,255,255,90); }"
                        "QPushButton:hover { background: rgb(103,63,210); }"
                        "QPushButton:pressed { background: rgb(43,13,120); }")
      .arg(QString::fromLatin1(background));
}

QString NewsText(const QByteArray& body) {
  QStringList lines;
  for (const auto& line :
       SplitLines(std::string_view(body.constData(), static_cast<std::size_t>(body.size())))) {
    const QByteArray bytes(line.data(), static_cast<qsizetype>(line.size()));
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    lines << (utf8.hasError() ? QString::fromLatin1(bytes) : text);
  }
  return lines.join(QLatin1Char('\n'));
}

} // namespace

MainWindow::MainWindow(Platform& platform, MainWindowOptions options)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Window), platform_(platform),
      options_(std::move(options)),
      bot_(platform, options_.dialogs ? *options_.dialogs : qtDialogs_, *this, log_),
      features_(bot_), errors_(new ErrorBoxes(this)) {
  endProcess = [](int code) {
    std::fflush(nullptr);
    std::_Exit(code);
  };
  if (options_.newsAddress.isEmpty()) options_.newsAddress = NewsAddress();
  if (options_.scriptLibraryAddress.isEmpty())
    options_.scriptLibraryAddress = ScriptLibraryAddress();
  qtDialogs_.setParent(this);

  setObjectName(QStringLiteral("TForm1"));
  QGuiApplication::setApplicationDisplayName(QString::fromLatin1(ProductTitle));
  setWindowTitle(QString::fromLatin1(ProductTitle));
  setFont(WindowFont());
  setFixedSize(FrameWidth, FrameHeight);

  buildFrame();
  buildPages();
  chooser_ = new ClientChooser(bot_, *errors_, this);
  chooser_->setFont(WindowFont());
  chooser_->FillList();
  startTimers();
}

MainWindow::~MainWindow() {
  // The widgets and timers go first: their callbacks reach into the Bot.
  // Newest first, so nothing being torn down reaches something already gone.
  const auto children = this->children();
  for (auto child = children.rbegin(); child != children.rend(); ++child)
    delete *child;
}

void MainWindow::buildFrame() {
  auto* frame = new FrameBox(*this);
  frame->setGeometry(0, 0, FrameWidth, FrameHeight);

  auto* BCLabel1 = new QLabel(QStringLiteral("Vandrel 2 for Tibianic"), frame);
  BCLabel1->setObjectName(QStringLiteral("BCLabel1"));
  BCLabel1->setStyleSheet(
      QStringLiteral("QLabel { color: white; background: navy; font-weight: bold; font-size: 20px; "
                     "padding: 0 8px; }"));
  BCLabel1->setGeometry(ColumnLeft, 6, 280, 30);

  auto frameButton = [&](const char* name, const QString& caption, const char* background) {
    auto* button = new QPushButton(caption, frame);
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(FrameButtonStyle(background));
    return button;
  };

  auto* BCButton7 = frameButton("BCButton7", QStringLiteral("_"), "rgb(73,23,180)");
  BCButton7->setGeometry(FrameWidth - 8 - 2 * 30 - 4, 8, 30, 26);
  connect(BCButton7, &QPushButton::clicked, this, [this] { BCButton7Click(); });
  auto* BCButton2 = frameButton("BCButton2", QStringLiteral("X"), "rgb(215,0,0)");
  BCButton2->setGeometry(FrameWidth - 8 - 30, 8, 30, 26);
  connect(BCButton2, &QPushButton::clicked, this, [this] { BCButton2Click(); });

  struct ColumnButton {
    const char* name;
    const char* caption;
    std::function<void()> click;
  };
  auto page = [this](int index) {
    return [this, index] { PageControl1_->setCurrentIndex(index); };
  };
  const ColumnButton column[] = {
      {"BCButton1", "SELECT CLIENT", [this] { BCButton1Click(); }},
      {"BCButton3", "INFO", page(0)},
      {"BCButton4", "CAVEBOT", page(1)},
      {"BCButton5", "SCRIPTER", page(2)},
      {"BCButton9", "PROTECTOR", page(4)},
      {"BCButton6", "OTHER", page(3)},
      {"BCButton10", "STOP ALL", [this] { BCButton10Click(); }},
      {"BCButton11", "NEWS", page(5)},
  };
  int top = HeaderHeight + 8;
  for (const auto& entry : column) {
    auto* button = frameButton(entry.name, QString::fromLatin1(entry.caption), "rgb(73,23,180)");
    button->setGeometry(ColumnLeft, top, ColumnWidth, ColumnButtonHeight);
    top += ColumnButtonHeight + ColumnSpacing;
    connect(button, &QPushButton::clicked, this,
            [this, click = entry.click] { errors_->guard(click); });
  }
  BindCaption(frame->findChild<QPushButton*>(QStringLiteral("BCButton1")), bot_.controls.BCButton1);
  BindCaption(frame->findChild<QPushButton*>(QStringLiteral("BCButton10")),
              bot_.controls.BCButton10);

  auto* Panel1 = new QWidget(frame);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setAutoFillBackground(true);
  QPalette white = Panel1->palette();
  white.setColor(QPalette::Window, Qt::white);
  Panel1->setPalette(white);
  // A press on the page area must not reach the frame and start a drag.
  Panel1->setAttribute(Qt::WA_NoMousePropagation);
  const int panelLeft = ColumnLeft + ColumnWidth + 8;
  Panel1->setGeometry(panelLeft, HeaderHeight + 4, FrameWidth - panelLeft - 8,
                      FrameHeight - HeaderHeight - 12);
  PageControl1_ = new QStackedWidget(Panel1);
  PageControl1_->setObjectName(QStringLiteral("PageControl1"));
  auto* panelLayout = new QVBoxLayout(Panel1);
  panelLayout->setContentsMargins(2, 2, 2, 2);
  panelLayout->addWidget(PageControl1_);
}

void MainWindow::buildPages() {
  pageContext_.reset(new PageContext{bot_, features_, *errors_, log_});
  PageContext* context = pageContext_.get();

  PageControl1_->addWidget(BuildInfoPage(*context, PageControl1_));
  PageControl1_->addWidget(BuildCavebotPage(*context, PageControl1_));

  auto* TabSheet3 = new QWidget(PageControl1_);
  TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
  auto* scripterLayout = new QVBoxLayout(TabSheet3);
  scripterPage_ = new ScripterPage(bot_, TabSheet3);
  scripterLayout->addWidget(scripterPage_, 1);
  // "Script Library" opens the address this window was given.
  connect(scripterPage_, &ScripterPage::Button23Clicked, this,
          [this] { errors_->guard([this] { Button23Click(); }); });
  PageControl1_->addWidget(TabSheet3);

  PageControl1_->addWidget(BuildOtherPage(*context, PageControl1_));
  PageControl1_->addWidget(BuildProtectorPage(*context, PageControl1_));

  auto* TabSheet6 = new QWidget(PageControl1_);
  TabSheet6->setObjectName(QStringLiteral("TabSheet6"));
  news_ = new QPlainTextEdit(TabSheet6);
  news_->setObjectName(QStringLiteral("news"));
  news_->setReadOnly(true);
  news_->setLineWrapMode(QPlainTextEdit::NoWrap);
  news_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  news_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* newsLayout = new QVBoxLayout(TabSheet6);
  newsLayout->addWidget(news_);
  PageControl1_->addWidget(TabSheet6);

  PageControl1_->setCurrentWidget(TabSheet6);
}

void MainWindow::startTimers() {
  TaskTimers& t = bot_.timers;
  Features& f = features_;
  struct Entry {
    const char* name;
    TaskTimer* timer;
    std::function<void()> handler;
    TaskTimerDriver::Reentry reentry = TaskTimerDriver::Reentry::Skip;
  };
  const Entry table[] = {
      {"informator", &t.informator, [&f] { f.informer.informatorTimer(); }},
      {"walker", &t.walker, [&f] { f.walker.walkerTimer(); }},
      {"Atacker", &t.Atacker, [&f] { f.attacker.AtackerTimer(); }},
      {"TLooter", &t.TLooter, [&f] { f.looter.TLooterTimer(); }},
      {"follower", &t.follower, [&f] { f.tracker.followerTimer(); }},
      // While a box of the runner waits, its ticks still change gold and sound the alarm.
      {"Scripter", &t.Scripter, [this] { scripterPage_->ScripterTimer(); },
       TaskTimerDriver::Reentry::HandlerGuards},
      {"Timer3", &t.Timer3, [&f] { f.hotkeys.Timer3Timer(); }},
      {"whitel", &t.whitel, [this] { whitelTimer(); }},
      {"restacker", &t.restacker, [&f] { f.restacker.restackerTimer(); }},
      {"GMalarm", &t.GMalarm, [&f] { f.alarms.GMalarmTimer(); }},
      {"Timer1", &t.Timer1, [&f] { f.alarms.Timer1Timer(); }},
      {"Timer2", &t.Timer2, [&f] { f.alarms.Timer2Timer(); }},
      {"newsletter", &t.newsletter, [this] { newsletterTimer(); }},
  };
  for (const auto& entry : table) {
    const QString key = QString::fromLatin1(entry.name);
    timers_[key] =
        new TaskTimerDriver(*entry.timer, key, entry.handler, *errors_, this, entry.reentry);
  }
}

QTimer* MainWindow::timer(const QString& name) const {
  TaskTimerDriver* driver = timerDriver(name);
  return driver ? driver->timer() : nullptr;
}

TaskTimerDriver* MainWindow::timerDriver(const QString& name) const {
  const auto found = timers_.find(name);
  return found == timers_.end() ? nullptr : found->second;
}

void MainWindow::BCButton1Click() {
  chooser_->show();
  chooser_->raise();
  chooser_->activateWindow();
}

void MainWindow::BCButton2Click() {
  endProcess(0);
}

void MainWindow::BCButton7Click() {
  showMinimized();
}

void MainWindow::BCButton10Click() {
  bot_.StopOrStartAll();
}

void MainWindow::Button23Click() {
  QDesktopServices::openUrl(QUrl(options_.scriptLibraryAddress));
}

void MainWindow::GroupBox1MouseDown(int x, int y) {
  DragActive = true;
  DragStartX = x;
  DragStartY = y;
}

void MainWindow::GroupBox1MouseMove(int x, int y) {
  if (!DragActive) return;
  // The frame moves with the window, so the pointer keeps its place on the frame.
  move(pos().x() - DragStartX + x, pos().y());
  move(pos().x(), pos().y() - DragStartY + y);
}

void MainWindow::GroupBox1MouseUp() {
  DragActive = false;
}

void MainWindow::newsletterTimer() {
  // Once per run, whatever the answer: no retry, no refresh.
  bot_.timers.newsletter.setEnabled(false);
  auto* fetcher = new NewsFetcher(this);
  connect(fetcher, &NewsFetcher::finished, this, [this, fetcher](const QByteArray& body) {
    showNews(body);
    fetcher->deleteLater();
  });
  fetcher->get(QUrl(options_.newsAddress), NewsTimeoutMs);
}

void MainWindow::showNews(const QByteArray& body) {
  news_->setPlainText(NewsText(body));
}

void MainWindow::whitelTimer() {
  errors_->guard([this] { features_.protector.whitelScan(); });
  const QString word = ToQt(RandomWindowTitle());
  // The task-bar text first, so the caption is never shown with the old name appended.
  QGuiApplication::setApplicationDisplayName(word);
  setWindowTitle(word);
  // Open boxes carry the word too; the chooser keeps its caption "Clients".
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window != this && window != chooser_ && window->isVisible()) window->setWindowTitle(word);
  NameOwnWindows(word);
}

std::string MainWindow::RandomWindowTitle() {
  platform_.random.reseedFromClock();
  std::string word;
  for (int i = 0; i < 11; ++i)
    word += static_cast<char>('z' - platform_.random.uniform(24));
  return word;
}

void MainWindow::processPendingEvents() {
  QCoreApplication::processEvents();
}

void MainWindow::bringOwnWindowToFront() {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

} // namespace vandrel

#include "ui/MainWindow.h"

#include "profiles/TextFile.h"
#include "ui/ClientChooser.h"
#include "ui/ErrorBoxes.h"
#include "ui/NewsFetcher.h"
#include "ui/OwnWindowNames.h"
#include "ui/PageKit.h"
#include "ui/QtText.h"
#include "ui/ScripterPage.h"
#include "ui/TaskTimerDriver.h"
#include "window/WebAddresses.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

namespace vandrel {

namespace {

const char* const ProductTitle = "Vandrel 2";
constexpr int NewsTimeoutMs = 30000;

// GroupBox1: the coloured frame. The window has no title bar, so it is dragged by this.
class FrameBox : public QWidget {
public:
  FrameBox(MainWindow& window) : QWidget(&window), window_(window) {
    setObjectName(QStringLiteral("GroupBox1"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ToQt(window::Frame().frame));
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
  if (options_.newsAddress.isEmpty()) options_.newsAddress = ToQt(NewsAddress());
  if (options_.scriptLibraryAddress.isEmpty())
    options_.scriptLibraryAddress = ToQt(ScriptLibraryAddress());
  qtDialogs_.setParent(this);

  setObjectName(QStringLiteral("TForm1"));
  QGuiApplication::setApplicationDisplayName(QString::fromLatin1(ProductTitle));
  setWindowTitle(QString::fromLatin1(ProductTitle));
  setFont(ToQt(window::Frame().font));
  setFixedSize(window::Frame().width, window::Frame().height);

  buildFrame();
  buildPages();
  chooser_ = new ClientChooser(bot_, *errors_, this);
  chooser_->setFont(ToQt(window::Frame().font));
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
  frame->setGeometry(0, 0, window::Frame().width, window::Frame().height);
  pageContext_.reset(new PageContext{bot_, &features_, errors_,
                                     [this](const window::Control& c) { act(c); }, nullptr});
  BuildControls(*pageContext_, window::FrameControls(), frame);

  auto* Panel1 = frame->findChild<QWidget*>(QStringLiteral("Panel1"));
  PageControl1_ = new QStackedWidget(Panel1);
  PageControl1_->setObjectName(QStringLiteral("PageControl1"));
  const window::Rect& area = window::Frame().pageArea;
  PageControl1_->setGeometry(area.x - Panel1->x(), area.y - Panel1->y(), area.width, area.height);
}

void MainWindow::buildPages() {
  for (const window::Page& page : window::Pages()) {
    if (&page == &ScripterPage::Description()) {
      scripterPage_ = new ScripterPage(bot_, PageControl1_);
      // "Script Library" opens the address this window was given.
      connect(scripterPage_, &ScripterPage::Button23Clicked, this,
              [this] { errors_->guard([this] { Button23Click(); }); });
      PageControl1_->addWidget(scripterPage_);
    } else {
      PageControl1_->addWidget(BuildPage(*pageContext_, page, PageControl1_));
    }
  }
  log_.attach(PageControl1_->findChild<QPlainTextEdit*>(QStringLiteral("dbg")));
  news_ = PageControl1_->findChild<QPlainTextEdit*>(QStringLiteral("news"));
  showPage(window::StartPage().name);
}

void MainWindow::showPage(const char* name) {
  PageControl1_->setCurrentWidget(
      PageControl1_->findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly));
}

void MainWindow::act(const window::Control& control) {
  switch (control.action) {
  case window::WindowAction::None:
    return;
  case window::WindowAction::ChooseClient:
    return BCButton1Click();
  case window::WindowAction::Minimise:
    return BCButton7Click();
  case window::WindowAction::End:
    return BCButton2Click();
  case window::WindowAction::ShowPage:
    return showPage(control.page);
  case window::WindowAction::StopOrStartAll:
    return BCButton10Click();
  case window::WindowAction::OpenScriptLibrary:
    return Button23Click();
  case window::WindowAction::SaveDebugLog:
    return log_.saveToFile();
  }
}

void MainWindow::startTimers() {
  for (const window::Timer& entry : window::Timers()) {
    std::function<void()> tick =
        window::TickOf(entry, features_, [this](window::WindowTick work) { windowTick(work); });
    const QString key = QString::fromLatin1(entry.name);
    const auto reentry = entry.guardsReentry ? TaskTimerDriver::Reentry::HandlerGuards
                                             : TaskTimerDriver::Reentry::Skip;
    timers_[key] =
        new TaskTimerDriver(bot_.timers.*entry.state, key, tick, *errors_, this, reentry);
  }
}

void MainWindow::windowTick(window::WindowTick tick) {
  switch (tick) {
  case window::WindowTick::None:
    return;
  case window::WindowTick::Script:
    return scripterPage_->ScripterTimer();
  case window::WindowTick::ScanAndRename:
    return whitelTimer();
  case window::WindowTick::News:
    return newsletterTimer();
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
  // Open boxes carry the word too; the chooser keeps its caption "Clients".
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window != this && window != chooser_ && window->isVisible()) window->setWindowTitle(word);
  CarryOwnName(*this, word);
}

std::string MainWindow::RandomWindowTitle() {
  return RandomWord(platform_.random);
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

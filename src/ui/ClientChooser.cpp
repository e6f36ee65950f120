/*
 * Offers the client lines the bot's link reports and passes a clicked one back to it. The
 * constructor leaves the list empty, so FillList has to run before there is anything to pick; the
 * button runs it again. Both user actions go through the error boxes' guard.
 */
#include "ui/ClientChooser.h"

#include "bot/Bot.h"
#include "ui/ErrorBoxes.h"
#include "ui/QtText.h"
#include "window/WindowTexts.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandrel {

// The window flag makes this a separate window although it has a parent, which still owns and
// deletes it.
ClientChooser::ClientChooser(Bot& bot, ErrorBoxes& errors, QWidget* owner)
    : QWidget(owner, Qt::Window), bot_(bot), errors_(errors), listClients_(new QListWidget(this)),
      Button1_(new QPushButton(ToQt(texts::ChooserRefresh), this)),
      Label1_(new QLabel(QStringLiteral("Can't find your client?\n"
                                        "Make sure are you using good version or\n"
                                        "anti-virus software don't block Vandrel"),
                         this)),
      accessProblem_(new QLabel(this)) {
  setObjectName(QStringLiteral("TForm2"));
  setWindowTitle(ToQt(texts::ChooserCaption));
  listClients_->setObjectName(QStringLiteral("listClients"));
  Button1_->setObjectName(QStringLiteral("Button1"));
  Label1_->setObjectName(QStringLiteral("Label1"));
  accessProblem_->setObjectName(QStringLiteral("accessProblem"));
  accessProblem_->setStyleSheet(QStringLiteral("color: #b00000;"));
  accessProblem_->setWordWrap(true);
  accessProblem_->hide();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(listClients_, 1);
  layout->addWidget(Button1_);
  layout->addWidget(Label1_);
  layout->addWidget(accessProblem_);
  resize(360, 300);

  connect(listClients_, &QListWidget::itemClicked, this,
          [this] { errors_.guard([this] { listClientsClick(); }); });
  connect(Button1_, &QPushButton::clicked, this,
          [this] { errors_.guard([this] { Button1Click(); }); });
}

void ClientChooser::FillList() {
  listClients_->clear();
  for (const auto& line : bot_.link.ClientListLines())
    listClients_->addItem(ToQt(line));

  // Without access to other processes' memory every read gives 0; say so where the user
  // picks the client, rather than showing an empty status.
  const std::string problem = bot_.platform.privilege.memoryAccessProblem();
  accessProblem_->setText(ToQt(texts::MemoryProblem + problem));
  // The label's text is set in either case, so an empty problem must hide it, or the bare
  // introduction would show.
  accessProblem_->setVisible(!problem.empty());
}

void ClientChooser::listClientsClick() {
  const int row = listClients_->currentRow();
  if (row < 0) return;
  // The link gets the line's text, not its row number. The window closes only when the link
  // accepts the line; otherwise it stays open for another pick.
  if (bot_.link.ChooseClientLine(FromQt(listClients_->item(row)->text()))) hide();
}

} // namespace vandrel

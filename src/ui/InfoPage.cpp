// TabSheet1 "Info": the status, the light hack, the alarms and idle guards, profile slots.
#include "core/Bot.h"
#include "ui/ActivityPanel.h"
#include "ui/Bindings.h"
#include "ui/ErrorBoxes.h"
#include "ui/Features.h"
#include "ui/PageKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandrel {

QWidget* BuildInfoPage(PageContext& context, QWidget* parent) {
  Controls& c = context.bot.controls;
  auto* page = new QWidget(parent);
  page->setObjectName(QStringLiteral("TabSheet1"));

  auto* status = new QVBoxLayout;
  status->addWidget(MakeLabel(page, "Label1", QStringLiteral("Character Name:")));
  auto* Label2 = MakeLabel(page, "Label2", QString());
  Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label2->setMinimumWidth(220);
  Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
  BindLabel(Label2, c.Label2);
  status->addWidget(Label2, 1);
  status->addWidget(MakeCheckBox(page, "CheckBox1", QStringLiteral("Light hack"), c.CheckBox1));

  auto* guards = new QVBoxLayout;
  guards->addWidget(MakeCheckBox(page, "CheckBox6", QStringLiteral("Eat food"), c.CheckBox6));
  guards->addWidget(
      MakeCheckBox(page, "CheckBox7", QStringLiteral("Auto change gold"), c.CheckBox7));
  guards->addWidget(
      MakeCheckBox(page, "CheckBox8", QStringLiteral("Alarm if GM Detected"), c.CheckBox8));
  guards->addWidget(MakeCheckBox(
      page, "CheckBox9", QStringLiteral("Play Alarm (uncheck to stop playing)"), c.CheckBox9));
  auto* CheckBox10 = MakeCheckBox(page, "CheckBox10", QStringLiteral("Logout on GM"), c.CheckBox10);
  QObject::connect(CheckBox10, &QCheckBox::clicked, page, [&context] {
    context.errors.guard([&context] { context.features.alarms.CheckBox10Click(); });
  });
  guards->addWidget(CheckBox10);
  guards->addWidget(
      MakeCheckBox(page, "CheckBox20", QStringLiteral("Stop bot on GM"), c.CheckBox20));
  guards->addWidget(MakeCheckBox(page, "CheckBox11", QStringLiteral("Anti Afk"), c.CheckBox11));
  guards->addStretch(1);

  auto* slotRow = new QHBoxLayout;
  slotRow->addWidget(MakeLabel(page, "Label6", QStringLiteral("Load/Save")));
  auto* ComboBox1 = new QComboBox(page);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setEditable(true);
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  for (int slot = 0; slot <= 5; ++slot)
    ComboBox1->addItem(QStringLiteral("Slot %1").arg(slot));
  BindComboIndex(ComboBox1, c.ComboBox1); // no item chosen at start
  ComboBox1->setEditText(QStringLiteral("Select"));
  slotRow->addWidget(ComboBox1);
  slotRow->addWidget(MakeButton(page, "Button15", QStringLiteral("Load"), context.errors,
                                [&context] { context.features.profiles.Button15Click(); }));
  slotRow->addWidget(MakeButton(page, "Button16", QStringLiteral("Save"), context.errors,
                                [&context] { context.features.profiles.Button16Click(); }));
  slotRow->addStretch(1);

  auto* grid = new QGridLayout(page);
  grid->addLayout(status, 0, 0);
  grid->addLayout(guards, 0, 1);
  // What the bot is doing, in the free space above the bottom row.
  // It takes what the rows above and below leave, and never squeezes them.
  auto* activity = new ActivityPanel(context.bot, page);
  activity->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  grid->addWidget(activity, 1, 0, 1, 2);
  grid->addLayout(slotRow, 2, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(1, 1);
  return page;
}

} // namespace vandrel

// TabSheet5 "Protector": the white list scan and the slot refills.
#include "core/Bot.h"
#include "ui/ErrorBoxes.h"
#include "ui/Features.h"
#include "ui/PageKit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandrel {

// Builds the page by hand with layouts, so sizes follow the window rather than fixed places.
// Widgets get the page as parent when made, while the nested layouts get their owner once they are
// added to another layout.
QWidget* BuildProtectorPage(PageContext& context, QWidget* parent) {
  Controls& c = context.bot.controls;
  // Both button handlers capture this object by reference, so it must outlive the buttons.
  Protector& p = context.features.protector;
  auto* page = new QWidget(parent);
  page->setObjectName(QStringLiteral("TabSheet5"));

  auto* left = new QVBoxLayout;
  left->addWidget(MakeLabel(page, "Label8", QStringLiteral("White list")));
  // The stretch of 1 gives the list the column's spare height; the rows around it keep their own.
  left->addWidget(MakeList(page, "whitelist", context.bot.whitelist, context.errors), 1);
  auto* edit = new QHBoxLayout;
  edit->addWidget(
      MakeButton(page, "Button1", QStringLiteral("+"), context.errors, [&p] { p.Button1Click(); }));
  edit->addWidget(MakeButton(page, "Button22", QStringLiteral("-"), context.errors,
                             [&p] { p.Button22Click(); }));
  left->addLayout(edit);

  // The scan's reactions and switch stand in the left half with the white list.
  left->addWidget(MakeLabel(page, "Label13", QStringLiteral("If player on screen:")));
  left->addWidget(MakeCheckBox(page, "CheckBox12", QStringLiteral("Alarm"), c.CheckBox12));
  left->addWidget(MakeCheckBox(page, "CheckBox13", QStringLiteral("Logout"), c.CheckBox13));
  left->addWidget(
      MakeCheckBox(page, "CheckBox14", QStringLiteral("Set Label (need to script)"), c.CheckBox14));
  left->addWidget(MakeEdit(page, "Edit2", c.Edit2));
  left->addWidget(MakeCheckBox(page, "CheckBox16", QStringLiteral("Enabled"), c.CheckBox16));

  // The slot refills fill the right half.
  auto* refills = new QGridLayout;
  // Holds references to the Bot's fields, so each row's check box and edit are tied to the
  // originals and not to copies in the table.
  struct Refill {
    const char* box;
    const char* caption;
    Switch& on;
    const char* label;
    const char* edit;
    TextField& id;
  };
  const Refill rows[] = {
      {"CheckBox15", "Refill arrow slot:", c.CheckBox15, "Label14", "Edit3", c.Edit3},
      {"CheckBox17", "Refill ring slot:", c.CheckBox17, "Label15", "Edit4", c.Edit4},
      {"CheckBox19", "Refill left hand", c.CheckBox19, "Label19", "Edit5", c.Edit5},
  };
  int row = 0;
  // Each row fills columns 0 to 2 with switch, "ID:" and edit; another refill needs only another
  // entry in the table.
  for (const auto& r : rows) {
    refills->addWidget(MakeCheckBox(page, r.box, QString::fromLatin1(r.caption), r.on), row, 0);
    refills->addWidget(MakeLabel(page, r.label, QStringLiteral("ID:")), row, 1);
    auto* id = MakeEdit(page, r.edit, r.id);
    id->setMaximumWidth(80);
    refills->addWidget(id, row, 2);
    ++row;
  }
  auto* right = new QVBoxLayout;
  right->addLayout(refills);
  // Takes the spare height below, keeping the three rows together at the top.
  right->addStretch(1);

  auto* layout = new QHBoxLayout(page);
  // Equal stretch factors share the width evenly between the halves, as far as their minimum sizes
  // allow.
  layout->addLayout(left, 1);
  layout->addLayout(right, 1);
  return page;
}

} // namespace vandrel

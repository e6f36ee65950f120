// TabSheet4 "Other": the hotkey list and the debug log.
#include "core/Bot.h"
#include "ui/Bindings.h"
#include "ui/DebugLog.h"
#include "ui/ErrorBoxes.h"
#include "ui/Features.h"
#include "ui/PageKit.h"
#include "ui/QtVirtualKey.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandrel {

namespace {

// hotkey1 shows the code of the key pressed in it rather than the character it types.
class KeyCapture : public QObject {
public:
  KeyCapture(PageContext& context, QObject* parent) : QObject(parent), context_(context) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
      return QObject::eventFilter(watched, event);
    const auto key = VirtualKeyOf(*static_cast<QKeyEvent*>(event));
    if (key) {
      Hotkeys& hotkeys = context_.features.hotkeys;
      const std::uint8_t code = *key;
      context_.errors.guard([&] {
        if (type == QEvent::KeyPress)
          hotkeys.hotkey1KeyDown(code);
        else
          hotkeys.hotkey1KeyUp(code);
      });
    }
    return true;
  }

private:
  PageContext& context_;
};

QWidget* HotkeyGroup(PageContext& context, QWidget* page) {
  Controls& c = context.bot.controls;
  Hotkeys& h = context.features.hotkeys;
  auto* GroupBox3 = new QGroupBox(QStringLiteral("Hotkeys"), page);
  GroupBox3->setObjectName(QStringLiteral("GroupBox3"));

  // Each field stands under its label, two fields to a row.
  auto* fields = new QGridLayout;
  auto field = [fields, GroupBox3](int at, const char* label, const QString& text, QWidget* edit) {
    fields->addWidget(MakeLabel(GroupBox3, label, text), at / 2 * 2, at % 2);
    fields->addWidget(edit, at / 2 * 2 + 1, at % 2);
  };
  auto* hotkey1 = MakeEdit(GroupBox3, "hotkey1", c.hotkey1);
  hotkey1->installEventFilter(new KeyCapture(context, hotkey1));
  field(0, "Label9", QStringLiteral("Key:"), hotkey1);
  field(1, "Label10", QStringLiteral("Item ID:"), MakeEdit(GroupBox3, "idof", c.idof));
  auto* ComboBox2 = new QComboBox(GroupBox3);
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  ComboBox2->addItems({QStringLiteral("Use on yourself"), QStringLiteral("Use on target")});
  BindComboIndex(ComboBox2, c.ComboBox2);
  field(2, "Label11", QStringLiteral("Type:"), ComboBox2);
  field(3, "Label12", QStringLiteral("Comment:"), MakeEdit(GroupBox3, "Edit1", c.Edit1));
  auto* edit = new QHBoxLayout;
  edit->addWidget(MakeButton(GroupBox3, "Button25", QStringLiteral("+"), context.errors,
                             [&h] { h.Button25Click(); }));
  edit->addWidget(MakeButton(GroupBox3, "Button26", QStringLiteral("-"), context.errors,
                             [&h] { h.Button26Click(); }));
  fields->addLayout(edit, 4, 0, 1, 2);
  fields->setRowStretch(5, 1);

  auto* layout = new QHBoxLayout(GroupBox3);
  layout->addLayout(fields, 2);
  layout->addWidget(MakeList(GroupBox3, "hoty", context.bot.hoty, context.errors), 3);
  return GroupBox3;
}

QWidget* DebugLogGroup(PageContext& context, QWidget* page) {
  auto* GroupBox4 = new QGroupBox(QStringLiteral("Debug log"), page);
  GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
  auto* dbg = new QPlainTextEdit(GroupBox4);
  dbg->setObjectName(QStringLiteral("dbg"));
  dbg->setLineWrapMode(QPlainTextEdit::NoWrap);
  context.log.attach(dbg);
  auto* layout = new QVBoxLayout(GroupBox4);
  layout->addWidget(dbg, 1);
  DebugLog& log = context.log;
  layout->addWidget(MakeButton(GroupBox4, "Button24", QStringLiteral("Save to file"),
                               context.errors, [&log] { log.saveToFile(); }),
                    0, Qt::AlignLeft);
  return GroupBox4;
}

} // namespace

QWidget* BuildOtherPage(PageContext& context, QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setObjectName(QStringLiteral("TabSheet4"));
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(HotkeyGroup(context, page), 1);
  layout->addWidget(DebugLogGroup(context, page), 1);
  return page;
}

} // namespace vandrel

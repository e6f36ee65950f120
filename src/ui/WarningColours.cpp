/*
 * Marks warnings in two ways: a list gets a delegate that checks each line as its style is
 * prepared, a label gets a style sheet worked out again at each change of its field. Both look for
 * the mark as a plain substring.
 */
#include "ui/WarningColours.h"

#include "ui/PageKit.h"

#include <QLabel>
#include <QListView>
#include <QStyledItemDelegate>

namespace vandrel {

namespace {

class WarningLines : public QStyledItemDelegate {
public:
  WarningLines(const char* mark, QObject* parent)
      : QStyledItemDelegate(parent), mark_(QString::fromLatin1(mark)) {}

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    // The base call fills option->text from the model, so the mark can only be looked for after
    // it.
    QStyledItemDelegate::initStyleOption(option, index);
    if (!option->text.contains(mark_)) return;
    option->palette.setColor(QPalette::Text, ToQt(window::Frame().warningText));
    option->backgroundBrush = ToQt(window::Frame().warningBackground);
  }

private:
  QString mark_;
};

QString LabelStyle(bool warning) {
  if (!warning) return QString();
  return QStringLiteral("QLabel { color: %1; background: %2; }")
      .arg(ToQt(window::Frame().warningText).name(),
           ToQt(window::Frame().warningBackground).name());
}

} // namespace

void ShowListWarnings(QListView* view, const char* mark) {
  view->setItemDelegate(new WarningLines(mark, view));
}

// Wraps the handler already in value.changed; a handler assigned later would drop the colouring.
// The label must outlive the stored lambda.
void ShowLabelWarnings(QLabel* label, TextField& value, const char* mark) {
  const std::string needle = mark;
  auto colour = [label, needle](const std::string& text) {
    label->setStyleSheet(LabelStyle(text.find(needle) != std::string::npos));
  };
  colour(value.get());
  // After the binding that shows the text.
  value.changed = [shown = value.changed, colour](const std::string& text) {
    if (shown) shown(text);
    colour(text);
  };
}

} // namespace vandrel

#include "ui/PageKit.h"

#include "ui/Bindings.h"
#include "ui/ErrorBoxes.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace vandrel {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, ErrorBoxes& errors,
                        std::function<void()> onClick) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, button,
                   [&errors, onClick = std::move(onClick)] { errors.guard(onClick); });
  return button;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& text, Switch& value) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(QString::fromLatin1(name));
  BindCheckBox(box, value);
  return box;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, TextField& value) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  BindLineEdit(edit, value);
  return edit;
}

QListView* MakeList(QWidget* parent, const char* name, LineList& list, ErrorBoxes& errors) {
  auto* view = new QListView(parent);
  view->setObjectName(QString::fromLatin1(name));
  BindListView(view, list, errors);
  return view;
}

} // namespace vandrel

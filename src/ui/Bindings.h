#pragma once
// Keeps a widget and the Bot value it shows in step, in both directions. The value stays the
// one owner: the widget only shows it and writes user changes back.
#include "bot/Controls.h"
#include "bot/LineList.h"

#include <QAbstractListModel>
#include <string>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QSlider;

namespace vandrel {

class ErrorBoxes;

void BindCheckBox(QCheckBox* box, Switch& value);
void BindLineEdit(QLineEdit* edit, TextField& value);
// Shows "\r\n"-separated text as lines.
void BindLabel(QLabel* label, TextField& value);
void BindCaption(QAbstractButton* button, TextField& value);
void BindSlider(QSlider* slider, Number& value);
// The chosen item's index; -1 while none is chosen.
void BindComboIndex(QComboBox* box, Number& value);
// The same for a box with an edit field: the item whose text is shown, -1 for any other text.
void BindEditableComboIndex(QComboBox* box, Number& value);

// A list box over a LineList. It shows a copy of the lines and, after each change of the list,
// signals the rows that differ from the copy (inserted, removed or changed), so that a view keeps
// its selection and scroll place by itself.
class LineListModel : public QAbstractListModel {
  Q_OBJECT
public:
  LineListModel(LineList& list, QObject* parent);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // Brings the copy in step with the list.
  void followList();

private:
  LineList& list_;
  std::vector<std::string> shown_;
};

// The view shows the list and its selected row; a click selects the row in the list.
void BindListView(QListView* view, LineList& list, ErrorBoxes& errors);

} // namespace vandrel

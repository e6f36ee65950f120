/*
 * Ties each widget to a bot value with two handlers: the widget's signal assigns the value, and
 * the value's changed callback sets the widget. The echo dies out because Qt's setters signal only
 * a real change, or because a handler compares first. Signal handlers hold the value by reference,
 * so it must outlive the widget; callbacks hold a QPointer, so the widget may go first. Each
 * binding assigns the changed callback, so a value follows the widget bound last. Lists go through
 * a model with its own copy of the lines and a flag that tells program changes from the user's.
 */
#include "ui/Bindings.h"

#include "ui/ErrorBoxes.h"
#include "ui/QtText.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QSlider>
#include <algorithm>

namespace vandrel {

void BindCheckBox(QCheckBox* box, Switch& value) {
  box->setChecked(value);
  QObject::connect(box, &QCheckBox::toggled, box, [&value](bool on) { value = on; });
  QPointer<QCheckBox> guarded(box);
  value.changed = [guarded](const bool& on) {
    if (guarded) guarded->setChecked(on);
  };
}

void BindLineEdit(QLineEdit* edit, TextField& value) {
  edit->setText(ToQt(value));
  QObject::connect(edit, &QLineEdit::textChanged, edit,
                   [&value](const QString& text) { value = FromQt(text); });
  QPointer<QLineEdit> guarded(edit);
  value.changed = [guarded](const std::string& text) {
    // While the user types, the value's callback comes back here with the text already shown.
    // Setting it again would throw the cursor to the end of the field, so equal text is left
    // alone.
    if (guarded && FromQt(guarded->text()) != text) guarded->setText(ToQt(text));
  };
}

namespace {
QString AsLines(const std::string& text) {
  QString shown = ToQt(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}
} // namespace

void BindLabel(QLabel* label, TextField& value) {
  label->setText(AsLines(value));
  QPointer<QLabel> guarded(label);
  value.changed = [guarded](const std::string& text) {
    if (guarded) guarded->setText(AsLines(text));
  };
}

void BindCaption(QAbstractButton* button, TextField& value) {
  button->setText(ToQt(value));
  QPointer<QAbstractButton> guarded(button);
  value.changed = [guarded](const std::string& text) {
    if (guarded) guarded->setText(ToQt(text));
  };
}

// The slider clamps to its range, so set the range before binding. With a range of 2 to 8 and the
// slider at 5, a value of 12 moves it to 8, and its signal then assigns 8 to the value.
void BindSlider(QSlider* slider, Number& value) {
  slider->setValue(value);
  QObject::connect(slider, &QSlider::valueChanged, slider, [&value](int v) { value = v; });
  QPointer<QSlider> guarded(slider);
  value.changed = [guarded](const int& v) {
    if (guarded) guarded->setValue(v);
  };
}

void BindComboIndex(QComboBox* box, Number& value) {
  box->setCurrentIndex(value);
  QObject::connect(box, &QComboBox::currentIndexChanged, box, [&value](int i) { value = i; });
  QPointer<QComboBox> guarded(box);
  value.changed = [guarded](const int& i) {
    if (guarded) guarded->setCurrentIndex(i);
  };
}

void BindEditableComboIndex(QComboBox* box, Number& value) {
  // The user may type into the box: the item is the one whose text the box shows (letter case
  // aside), none while it shows any other text.
  const auto shownItem = [](QComboBox* b) {
    return b->findText(b->currentText(), Qt::MatchFixedString);
  };
  // With no item chosen (-1) and free text in the box, both sides are -1 and the text stays;
  // setCurrentIndex(-1) would clear it.
  if (shownItem(box) != value) box->setCurrentIndex(value);
  value = shownItem(box);
  // Listens to the text, since typing changes it without changing the box's current index.
  QObject::connect(box, &QComboBox::currentTextChanged, box,
                   [box, &value, shownItem] { value = shownItem(box); });
  QPointer<QComboBox> guarded(box);
  value.changed = [guarded, shownItem](const int& i) {
    // Typing text that matches no item assigns -1, which arrives here at once; without the
    // comparison the box would be emptied under the user's hands.
    if (guarded && shownItem(guarded) != i) guarded->setCurrentIndex(i);
  };
}

LineListModel::LineListModel(LineList& list, QObject* parent)
    : QAbstractListModel(parent), list_(list), shown_(list.lines()) {}

// A flat list: only the invalid root index has rows, an item has none beneath it.
int LineListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant LineListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
  return ToQt(shown_[static_cast<std::size_t>(index.row())]);
}

// For example, shown A B C D and list A X D give head 1 and tail 1, so shownEnd is 3, listEnd 2
// and replaced 1: B becomes X in place, then row 2 (C) is removed.
void LineListModel::followList() {
  // The lines both have at the start and at the end stay; between them the rows both have are
  // changed in place, and the rest is removed or inserted.
  const std::vector<std::string>& lines = list_.lines();
  const std::size_t common = std::min(shown_.size(), lines.size());
  std::size_t head = 0;
  while (head < common && shown_[head] == lines[head])
    ++head;
  std::size_t tail = 0;
  // The tail may not reach into the head. For shown A A and list A, head is 1 and the limit 0;
  // counting the last A again would put listEnd before head and wrap the unsigned subtraction
  // below.
  while (tail < common - head && shown_[shown_.size() - 1 - tail] == lines[lines.size() - 1 - tail])
    ++tail;
  const std::size_t shownEnd = shown_.size() - tail;
  const std::size_t listEnd = lines.size() - tail;
  const std::size_t replaced = std::min(shownEnd, listEnd) - head;
  const auto row = [](std::size_t r) { return static_cast<int>(r); };
  const auto at = [](std::size_t r) { return static_cast<std::ptrdiff_t>(r); };

  if (replaced > 0) {
    std::copy(lines.begin() + at(head), lines.begin() + at(head + replaced),
              shown_.begin() + at(head));
    emit dataChanged(index(row(head)), index(row(head + replaced - 1)), {Qt::DisplayRole});
  }
  const std::size_t rest = head + replaced;
  if (shownEnd > listEnd) {
    // Qt wants the copy changed between the begin and end calls, with the row numbers inclusive,
    // hence the -1.
    beginRemoveRows({}, row(rest), row(shownEnd - 1));
    shown_.erase(shown_.begin() + at(rest), shown_.begin() + at(shownEnd));
    endRemoveRows();
  } else if (listEnd > shownEnd) {
    beginInsertRows({}, row(rest), row(listEnd - 1));
    shown_.insert(shown_.begin() + at(rest), lines.begin() + at(rest), lines.begin() + at(listEnd));
    endInsertRows();
  }
}

namespace {

// Shows the list's selected row in the view without feeding it back.
struct ListViewSync {
  QPointer<QListView> view;
  QPointer<LineListModel> model;
  // While true, the selection handler in BindListView ignores what the view signals, so the
  // program's own changes are not taken for clicks.
  bool updatingView = false;

  void showSelection(int row) {
    if (!view || !model) return;
    updatingView = true;
    QItemSelectionModel* selection = view->selectionModel();
    if (row < 0 || row >= model->rowCount()) {
      selection->clear();
    } else {
      const QModelIndex index = model->index(row);
      selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
      view->scrollTo(index);
    }
    updatingView = false;
  }
};

} // namespace

void BindListView(QListView* view, LineList& list, ErrorBoxes& errors) {
  auto* model = new LineListModel(list, view);
  // Must come before any use of selectionModel(): setModel gives the view a new selection model,
  // and a handler connected to the earlier one would hear nothing.
  view->setModel(model);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setUniformItemSizes(true);

  auto sync = std::make_shared<ListViewSync>(ListViewSync{view, model});
  // Rows that go take their selection with them: that is no choice of the user's. The list
  // tells its own selection afterwards.
  list.changed = [sync] {
    if (!sync->model) return;
    sync->updatingView = true;
    sync->model->followList();
    sync->updatingView = false;
  };
  list.selectionChanged = [sync](int row) { sync->showSelection(row); };

  QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                   [sync, &list, &errors] {
                     if (sync->updatingView || !sync->view) return;
                     const QModelIndexList rows = sync->view->selectionModel()->selectedRows();
                     const int row = rows.isEmpty() ? -1 : rows.first().row();
                     errors.guard([&] { list.select(row); });
                   });
  // Shows the choice the list already has; the flag set inside keeps the handler just connected
  // from selecting it again.
  sync->showSelection(list.selected());
}

} // namespace vandrel

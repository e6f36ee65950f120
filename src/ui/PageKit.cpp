/*
 * Turns window::Control descriptions into live Qt widgets. BuildPage makes the page widget and
 * BuildControls walks its controls in order, so a group box has to come before the controls that
 * name it. For each one MakeControl asks context.make first, falls back to MakeGeneric, sets name
 * and geometry, and then lets Bind attach the Bot values and extras. Signal lambdas and KeyCapture
 * keep references to the context and the control, not copies, so both must outlive the widgets.
 * Handlers go through Run, which puts them inside the error guard when there is one.
 */
#include "ui/PageKit.h"

#include "ui/FollowBottom.h"
#include "ui/RoutePlaceTips.h"
#include "ui/WarningColours.h"

#include "bot/Bot.h"
#include "ui/Bindings.h"
#include "ui/ErrorBoxes.h"
#include "ui/QtText.h"
#include "ui/QtVirtualKey.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <map>
#include <stdexcept>
#include <string>

namespace vandrel {

using window::Control;
using window::Kind;

QColor ToQt(window::Colour colour) {
  return QColor(colour.red, colour.green, colour.blue);
}

// Qt tries the families in order, so the fallback is used only where the first is not installed.
// The size is in pixels and so does not change with the screen's DPI.
QFont ToQt(const window::Font& font) {
  QFont qt;
  qt.setFamilies({QString::fromLatin1(font.family), QString::fromLatin1(font.fallback)});
  qt.setPixelSize(font.pixelSize);
  qt.setBold(font.bold);
  return qt;
}

namespace {

bool Has(const Control& control, window::Flag flag) {
  return (control.flags & flag) != 0;
}

// Without error boxes an exception from the handler passes on to the caller, which for a click is
// Qt's event dispatch.
void Run(PageContext& context, const std::function<void()>& handler) {
  if (context.errors)
    context.errors->guard(handler);
  else
    handler();
}

// Called inside the function given to Run, so missing features are reported by the guard when the
// handler runs, not while the page is built.
Features& FeaturesFor(PageContext& context, const Control& control) {
  if (!context.features)
    throw std::logic_error(std::string(control.name) + " needs the feature handlers");
  return *context.features;
}

// Style sheets take colours as text: red 10, green 20, blue 30 becomes "rgb(10,20,30)".
QString CssColour(window::Colour colour) {
  return QStringLiteral("rgb(%1,%2,%3)").arg(colour.red).arg(colour.green).arg(colour.blue);
}

QString FlatButtonStyle(const Control& control) {
  const window::FrameStyle& frame = window::Frame();
  const window::Colour background = Has(control, window::CloseColour) ? frame.close : frame.frame;
  return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid "
                        "rgba(255,255,255,90); }"
                        "QPushButton:hover { background: %3; }"
                        "QPushButton:pressed { background: %4; }")
      .arg(CssColour(background), CssColour(frame.buttonText), CssColour(frame.hover),
           CssColour(frame.pressed));
}

QString HeaderStyle() {
  const window::FrameStyle& frame = window::Frame();
  return QStringLiteral("QLabel { color: %1; background: %2; font-weight: bold; font-size: %3px; "
                        "padding: 0 8px; }")
      .arg(CssColour(frame.headerText), CssColour(frame.header))
      .arg(frame.headerFont.pixelSize);
}

// The edit shows the code of the key pressed in it rather than the character it types.
class KeyCapture : public QObject {
public:
  KeyCapture(PageContext& context, const Control& control, QObject* parent)
      : QObject(parent), context_(context), control_(control) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto type = event->type();
    // Other events, such as focus and mouse, go on to the edit as usual.
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
      return QObject::eventFilter(watched, event);
    const auto key = VirtualKeyOf(*static_cast<QKeyEvent*>(event));
    const window::KeyHandler handler =
        type == QEvent::KeyPress ? control_.onKeyDown : control_.onKeyUp;
    // A key without a virtual-key code, or a control without a handler for this direction, runs
    // nothing.
    if (key && handler) {
      const std::uint8_t code = *key;
      Run(context_, [&] { handler(FeaturesFor(context_, control_), code); });
    }
    // Press and release are swallowed even when no handler ran, so typing never changes the edit's
    // text by itself.
    return true;
  }

private:
  PageContext& context_;
  const Control& control_;
};

QWidget* MakeLabel(const Control& control, QWidget* parent) {
  auto* label = new QLabel(QString::fromLatin1(control.text), parent);
  label->setWordWrap(Has(control, window::WordWrap));
  // Without the flag a QLabel centres its text vertically.
  if (Has(control, window::AlignTop)) label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  if (Has(control, window::Selectable)) label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  if (Has(control, window::HeaderFont)) label->setStyleSheet(HeaderStyle());
  return label;
}

QWidget* MakeButton(PageContext& context, const Control& control, QWidget* parent) {
  auto* button = new QPushButton(QString::fromLatin1(control.text), parent);
  // In a dialog Qt makes push buttons auto-default, and Enter would then press one.
  button->setAutoDefault(false);
  if (Has(control, window::Flat)) {
    button->setFlat(true);
    // Clicking a flat button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(FlatButtonStyle(control));
  }
  // onClick wins over the window action; a control with neither, or an action with no context.act,
  // ignores the click. The button is also the connection's context object, so the connection ends
  // with it.
  QObject::connect(button, &QPushButton::clicked, button, [&context, &control] {
    if (control.onClick)
      Run(context, [&] { control.onClick(FeaturesFor(context, control)); });
    else if (control.action != window::WindowAction::None && context.act)
      Run(context, [&] { context.act(control); });
  });
  return button;
}

// A click anywhere in the box's place ticks it, as on Windows, not only one on its caption.
class PlacedCheckBox : public QCheckBox {
public:
  using QCheckBox::QCheckBox;

protected:
  bool hitButton(const QPoint& at) const override { return rect().contains(at); }
};

QWidget* MakeCheckBox(PageContext& context, const Control& control, QWidget* parent) {
  auto* box = new PlacedCheckBox(QString::fromLatin1(control.text), parent);
  // clicked comes from the user's ticks, not from setChecked, so showing a Bot value in the box
  // does not run the handler.
  if (control.onClick)
    QObject::connect(box, &QCheckBox::clicked, box, [&context, &control] {
      Run(context, [&] { control.onClick(FeaturesFor(context, control)); });
    });
  return box;
}

QWidget* MakeEdit(PageContext& context, const Control& control, QWidget* parent) {
  auto* edit = new QLineEdit(QString::fromLatin1(control.text), parent);
  // The edit is the filter's parent and deletes it.
  if (Has(control, window::CapturesKeys))
    edit->installEventFilter(new KeyCapture(context, control, edit));
  return edit;
}

QWidget* MakeComboBox(const Control& control, QWidget* parent) {
  auto* box = new QComboBox(parent);
  if (Has(control, window::EditableText)) {
    box->setEditable(true);
    // By default Enter in an editable combo box adds the typed text to the items, which would
    // change what the bound indexes cover.
    box->setInsertPolicy(QComboBox::NoInsert);
  }
  for (const char* item : control.items)
    box->addItem(QString::fromLatin1(item));
  return box;
}

QWidget* MakeMemo(const Control& control, QWidget* parent) {
  // A memo that shows a bot text has to come from context.make; reaching this point means no maker
  // took it.
  if (control.botText) throw std::logic_error(std::string(control.name) + " needs its own editor");
  auto* memo = new QPlainTextEdit(parent);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->setReadOnly(Has(control, window::ReadOnly));
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Looks at the first character, so text must be a valid string even when there is nothing to
  // show.
  if (*control.text) memo->setPlainText(QString::fromLatin1(control.text));
  return memo;
}

QWidget* MakeTrackBar(const Control& control, QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  // Set before Bind gives the slider its value, because QSlider clamps a value to the range it has
  // at that moment.
  slider->setRange(control.minimum, control.maximum);
  // Qt's default page step is 10; here a page key or a click beside the handle moves one step.
  slider->setPageStep(1);
  if (Has(control, window::Ticks)) {
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
  }
  return slider;
}

QWidget* MakePanel(QWidget* parent) {
  auto* panel = new QWidget(parent);
  // A plain child widget paints no background of its own without this, and the palette colour
  // below would not show.
  panel->setAutoFillBackground(true);
  QPalette colours = panel->palette();
  colours.setColor(QPalette::Window, ToQt(window::Frame().panel));
  panel->setPalette(colours);
  // A press on the page area must not reach the frame and start a drag.
  panel->setAttribute(Qt::WA_NoMousePropagation);
  return panel;
}

QWidget* MakeGeneric(PageContext& context, const Control& control, QWidget* parent) {
  switch (control.kind) {
  case Kind::Label:
    return MakeLabel(control, parent);
  case Kind::Button:
    return MakeButton(context, control, parent);
  case Kind::CheckBox:
    return MakeCheckBox(context, control, parent);
  case Kind::Edit:
    return MakeEdit(context, control, parent);
  case Kind::List:
    // Stays empty until Bind attaches the control's lines.
    return new QListView(parent);
  case Kind::ComboBox:
    return MakeComboBox(control, parent);
  case Kind::Memo:
    return MakeMemo(control, parent);
  case Kind::TrackBar:
    return MakeTrackBar(control, parent);
  case Kind::GroupBox:
    return new QGroupBox(QString::fromLatin1(control.text), parent);
  case Kind::Panel:
    return MakePanel(parent);
  }
  throw std::logic_error(std::string(control.name) + " has an unknown kind");
}

// Ties the widget to its Bot value; the value's state is shown from now on.
void Bind(PageContext& context, const Control& control, QWidget* widget) {
  // The control holds pointers to members of Controls, and a null one means no such binding. The
  // casts below are unchecked, so each binding must sit on a fitting kind, and a widget from
  // context.make must be of the matching class too.
  Controls& c = context.bot.controls;
  if (control.check) BindCheckBox(static_cast<QCheckBox*>(widget), c.*control.check);
  // Kinds other than Edit and Label are taken to be buttons, and the value becomes their caption.
  if (control.value) {
    TextField& value = c.*control.value;
    if (control.kind == Kind::Edit)
      BindLineEdit(static_cast<QLineEdit*>(widget), value);
    else if (control.kind == Kind::Label)
      BindLabel(static_cast<QLabel*>(widget), value);
    else
      BindCaption(static_cast<QAbstractButton*>(widget), value);
  }
  if (control.number) {
    Number& number = c.*control.number;
    if (control.kind == Kind::TrackBar) {
      auto* slider = static_cast<QSlider*>(widget);
      BindSlider(slider, number);
      // Connected after BindSlider, so placing the slider at its first value does not run
      // onChange.
      if (control.onChange)
        QObject::connect(slider, &QSlider::valueChanged, slider, [&context, &control] {
          Run(context, [&] { control.onChange(FeaturesFor(context, control)); });
        });
    } else {
      // A number on anything but a track bar is taken to be a combo box's index.
      auto* box = static_cast<QComboBox*>(widget);
      if (control.flags & window::EditableText) {
        box->setCurrentIndex(-1); // no item chosen: the design text shows
        // Must follow the index change, since choosing no item clears the edit text.
        box->setEditText(QString::fromLatin1(control.text));
        BindEditableComboIndex(box, number);
      } else {
        BindComboIndex(box, number);
      }
    }
  }
  if (control.lines) {
    // BindListView takes the error boxes by reference, so a list with lines cannot be built
    // without them, unlike handlers, which then run unguarded.
    if (!context.errors) throw std::logic_error(std::string(control.name) + " needs error boxes");
    BindListView(static_cast<QListView*>(widget), context.bot.*control.lines, *context.errors);
  }
  if (control.warningMark) {
    if (control.kind == Kind::List)
      ShowListWarnings(static_cast<QListView*>(widget), control.warningMark);
    else if (control.kind == Kind::Label && control.value)
      ShowLabelWarnings(static_cast<QLabel*>(widget), c.*control.value, control.warningMark);
  }
  if (Has(control, window::FollowsNewLines))
    new FollowBottom(static_cast<QAbstractScrollArea*>(widget));
  // The view becomes the object's parent and deletes it, so no pointer is kept.
  if (Has(control, window::PlaceTips)) new RoutePlaceTips(static_cast<QListView*>(widget));
}

} // namespace

QWidget* MakeControl(PageContext& context, const Control& control, QWidget* parent, QPoint origin) {
  QWidget* widget = context.make ? context.make(control, parent) : nullptr;
  // A null from context.make means it declined this control.
  if (!widget) widget = MakeGeneric(context, control, parent);
  widget->setObjectName(QString::fromLatin1(control.name));
  const window::Rect& place = control.place;
  // Places are given in the page's coordinates, Qt wants the parent's. A control at 120, 80 in a
  // group box at 100, 60 lands at 20, 20 inside the box.
  widget->setGeometry(place.x - origin.x(), place.y - origin.y(), place.width, place.height);
  Bind(context, control, widget);
  return widget;
}

void BuildControls(PageContext& context, std::span<const Control> controls, QWidget* on) {
  std::map<std::string, QWidget*> groups;
  for (const Control& control : controls) {
    QWidget* parent = on;
    // Stays 0, 0 for a control outside a group, whose place is then used as it is.
    QPoint origin;
    if (control.group) {
      // Only boxes made earlier in this same call are found; an unknown name stops the build with
      // an exception.
      const auto found = groups.find(control.group);
      if (found == groups.end())
        throw std::logic_error(std::string(control.name) + " comes before its group box");
      parent = found->second;
      // A box placed straight on the page was given its own place as geometry, so its top left is
      // what its children's places must be reduced by.
      origin = parent->geometry().topLeft();
    }
    QWidget* widget = MakeControl(context, control, parent, origin);
    if (control.kind == Kind::GroupBox) groups[control.name] = widget;
  }
}

QWidget* BuildPage(PageContext& context, const window::Page& page, QWidget* parent) {
  auto* widget = new QWidget(parent);
  widget->setObjectName(QString::fromLatin1(page.name));
  const window::Rect& area = window::Frame().pageArea;
  // Only the size is taken from the page area; whoever holds the page positions it.
  widget->resize(area.width, area.height);
  BuildControls(context, page.controls, widget);
  return widget;
}

} // namespace vandrel

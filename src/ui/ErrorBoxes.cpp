/*
 * Exceptions leaving a handler end in guard(), which passes their text to show(); the set of open
 * texts decides whether a new box appears.
 */
#include "ui/ErrorBoxes.h"

#include "ui/QtText.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <exception>

namespace vandrel {

ErrorBoxes::ErrorBoxes(QWidget* owner) : QObject(owner), owner_(owner) {}

void ErrorBoxes::guard(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& error) {
    show(ToQt(error.what()));
  } catch (...) {
    show(QStringLiteral("Unknown error"));
  }
}

void ErrorBoxes::show(const QString& message) {
  // Two timer ticks failing with the same text give one box; a different text opens a second
  // beside it.
  if (open_.contains(message)) return;
  open_.insert(message);
  auto* box = new QMessageBox(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                              message, QMessageBox::Ok, owner_);
  box->setObjectName(QStringLiteral("ErrorBox"));
  box->setWindowModality(Qt::NonModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Closing the box frees its text, so the same error can show again.
  connect(box, &QMessageBox::finished, this, [this, message] { open_.remove(message); });
  box->show();
  emit shown(message);
}

} // namespace vandrel

/*
 * Shows the bot's questions and messages in modal Qt boxes, turning text to QString and back; each
 * call returns only once its box is closed.
 */
#include "ui/QtDialogs.h"

#include "ui/QtText.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace vandrel {

std::string QtDialogs::questionBox(const std::string& caption, const std::string& prompt,
                                   const std::string& answer) {
  bool accepted = false;
  const QString text = QInputDialog::getText(parent_, ToQt(caption), ToQt(prompt),
                                             QLineEdit::Normal, ToQt(answer), &accepted);
  // Cancelling gives back the suggested answer, so callers cannot tell it from accepting the text
  // unchanged.
  return accepted ? FromQt(text) : answer;
}

void QtDialogs::messageBox(const std::string& text) {
  QMessageBox::information(parent_, QGuiApplication::applicationDisplayName(), ToQt(text));
}

} // namespace vandrel

#pragma once
// The names the display server holds for this program's own windows. Besides the windows
// shown, the toolkit keeps hidden helper windows (a group leader, a clipboard owner) whose
// names and class would tell the program apart; they are renamed with the caption, and the
// first word is in place before the first window is made.
#include "platform/Platform.h"

#include <QString>
#include <QWidget>
#include <string>
#include <vector>

namespace vandrel {

// A fresh word of 11 letters from "c" to "z"; `random` is re-seeded from the clock first.
std::string RandomWord(Random& random);

// Before the application object exists: the arguments to make it with, so that the toolkit
// names every window it makes `word` (instance and class) rather than after the program.
// The result points into `argv` and `word`, which must outlive the application object.
std::vector<char*> ArgumentsNamedAs(std::string& word, int argc, char** argv);

// The application's title, then `window`'s caption, then the display server's names of every
// window of the program become `word`.
void CarryOwnName(QWidget& window, const QString& word);

// Every top-level window of this program: its class becomes `word`; windows the toolkit shows
// keep their title, hidden helper windows lose their names. Does nothing off X11.
void NameOwnWindows(const QString& word);

} // namespace vandrel

#pragma once
// The names the display server holds for this program's own windows. Besides the windows
// shown, the toolkit keeps hidden helper windows (a group leader, a clipboard owner) whose
// names and class would tell the program apart; they are renamed with the caption.
#include <QString>

namespace vandrel {

// Every top-level window of this program: its class becomes `word`; windows the toolkit shows
// keep their title, hidden helper windows lose their names. Does nothing off X11.
void NameOwnWindows(const QString& word);

} // namespace vandrel

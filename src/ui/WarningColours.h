#pragma once
// Draws the list lines or the label text that carry a warning mark in the warning colours.
#include "bot/Controls.h"

class QLabel;
class QListView;

namespace vandrel {

void ShowListWarnings(QListView* view, const char* mark);
// The label's text comes from value; its colours follow each change.
void ShowLabelWarnings(QLabel* label, TextField& value, const char* mark);

} // namespace vandrel

#include "ui/ScripterPage.h"

#include "core/Bot.h"

namespace vandrel {

// Not built yet: the Scripter page's owner replaces this with the editor and the runner.
struct ScripterPage::Impl {};

ScripterPage::ScripterPage(Bot&, QWidget* parent) : QWidget(parent), impl_(new Impl) {}
ScripterPage::~ScripterPage() { delete impl_; }
void ScripterPage::ScripterTimer() {}

} // namespace vandrel

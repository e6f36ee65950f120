/*
 * Gives the news and script library addresses, each from its environment variable or else from the
 * built-in text.
 */
#include "ui/AppSettings.h"

#include <QByteArray>
#include <QtGlobal>

namespace vandrel {

namespace {
QString FromEnvironment(const char* name, const char* builtIn) {
  // qgetenv gives an empty array for an unset variable too, so unset and empty both fall back.
  const QByteArray value = qgetenv(name);
  return value.isEmpty() ? QString::fromUtf8(builtIn) : QString::fromUtf8(value);
}
} // namespace

QString NewsAddress() {
  return FromEnvironment("VANDREL_NEWS_ADDRESS", VANDREL_NEWS_ADDRESS);
}

QString ScriptLibraryAddress() {
  return FromEnvironment("VANDREL_SCRIPT_LIBRARY_ADDRESS", VANDREL_SCRIPT_LIBRARY_ADDRESS);
}

} // namespace vandrel

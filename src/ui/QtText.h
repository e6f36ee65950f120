#pragma once
// The bot keeps single-byte text; the window shows it byte for byte as Latin-1, so what the
// user sees and edits goes back unchanged.
#include <QString>
#include <string>

namespace vandrel {

inline QString ToQt(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQt(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace vandrel

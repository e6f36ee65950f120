#pragma once
// Window titles are single-byte text (Latin-1) to the bot and UTF-8 in _NET_WM_NAME.
#include <string>

namespace vandrel {

// Characters beyond Latin-1 become '?'; malformed bytes are dropped.
std::string utf8ToLatin1(const std::string& utf8);
std::string latin1ToUtf8(const std::string& latin1);

} // namespace vandrel

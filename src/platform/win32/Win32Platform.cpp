#include "platform/win32/Win32Platform.h"

namespace vandrel {

Win32Platform::Win32Platform()
    : platform_{memory_, windows_, input_, keys_, packets_, sound_, clock_, random_, privilege_} {}

} // namespace vandrel

/*
 * Both constructors build the Win32 services first and platform_ last, following the order the
 * members are declared, so the bundle refers to finished objects.
 */
#include "platform/win32/Win32Platform.h"

#include <utility>

namespace vandrel {

Win32Platform::Win32Platform()
    : platform_{memory_, windows_, input_, keys_, packets_, sound_, clock_, random_, privilege_} {}

Win32Platform::Win32Platform(std::string packetFolder)
    : packets_(std::move(packetFolder)), platform_{memory_, windows_, input_,  keys_,     packets_,
                                                   sound_,  clock_,   random_, privilege_} {}

} // namespace vandrel

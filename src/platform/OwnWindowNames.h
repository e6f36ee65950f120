#pragma once
// The names the display server holds for this program's own top-level windows, for a program
// that must not be told apart by them. Implemented where the display server keeps such names
// (X11); the window layer hands over the connection its toolkit holds.
#include <cstdint>
#include <set>
#include <string>

namespace vandrel::platform {

// `connection` is the toolkit's display connection (an xcb_connection_t under X). The windows
// in `shown` get `name` as instance and class and keep their titles; every other top-level
// window this connection made (the toolkit's hidden helpers) loses its names and class.
void NameOwnWindows(void* connection, const std::set<std::uint32_t>& shown,
                    const std::string& name);

} // namespace vandrel::platform

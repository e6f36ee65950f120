#pragma once
// The two web addresses the window uses. Built in at configure time (NEWS_ADDRESS,
// SCRIPT_LIBRARY_ADDRESS); VANDREL_NEWS_ADDRESS / VANDREL_SCRIPT_LIBRARY_ADDRESS in the
// environment take their place, so tests can point them at this machine.
#include <string>

namespace vandrel {

std::string NewsAddress();
std::string ScriptLibraryAddress();

} // namespace vandrel

/*
 * Each call reads the environment anew, and a variable that is unset or empty falls back to the
 * address compiled in.
 */
#include "window/WebAddresses.h"

#include <cstdlib>

namespace vandrel {

namespace {
std::string FromEnvironment(const char* name, const char* builtIn) {
  const char* value = std::getenv(name);
  return value && *value ? value : builtIn;
}
} // namespace

std::string NewsAddress() {
  return FromEnvironment("VANDREL_NEWS_ADDRESS", VANDREL_NEWS_ADDRESS);
}

std::string ScriptLibraryAddress() {
  return FromEnvironment("VANDREL_SCRIPT_LIBRARY_ADDRESS", VANDREL_SCRIPT_LIBRARY_ADDRESS);
}

} // namespace vandrel

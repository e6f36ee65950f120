#pragma once
// The commands of vandrel-script over any platform, so tests run them over the fakes.
#include "platform/Platform.h"

#include <cstdint>
#include <ostream>
#include <set>
#include <string>

namespace vandrel {

// Prints the compiler messages as the runner shows them; 0 when the text compiled, else 1.
int CheckScript(const std::string& text, std::ostream& out);
// Compiles as CheckScript does, then prints the byte code of each routine.
int DumpScript(const std::string& text, std::ostream& out);
// Compiles as CheckScript does, then runs the main block once: iskey is true for `keys`, the
// client is `client` (a chooser line or its handle, "$" and 8 hex digits) or none when empty.
// Prints the debug-log lines and, on a run-time error, the runner's box text.
// Returns 0, 1 (did not compile), 2 (run-time error) or 64 (bad client).
int RunScript(const std::string& text, const std::set<std::uint8_t>& keys,
              const std::string& client, Platform& platform, std::ostream& out, std::ostream& err);
// The chooser's lines.
int ListClients(Platform& platform, std::ostream& out);

} // namespace vandrel

#pragma once
// Texts both windows show outside the main window's description: the client chooser's, and
// the file the debug log is saved to.
namespace vandrel::texts {

inline constexpr const char* ChooserCaption = "Clients";
inline constexpr const char* ChooserRefresh = "Refresh";
// Followed by the reason, when the bot may not read client memory.
inline constexpr const char* MemoryProblem = "Vandrel cannot read the client's memory: ";
inline constexpr const char* DebugLogFile = "debuglog.txt";

} // namespace vandrel::texts

// vandrel-script: checks or runs a script from the command line, without the window.
//
//   vandrel-script check FILE
//   vandrel-script dump FILE
//   vandrel-script run [--key CODE]... [--client HANDLE] FILE
//   vandrel-script clients
#include "ScriptCommand.h"
#include "platform/linux/LinuxPlatform.h"
#include "script/Conversions.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

int usage() {
  std::cerr << "usage: vandrel-script check FILE\n"
               "       vandrel-script dump FILE\n"
               "       vandrel-script run [--key CODE]... [--client HANDLE] FILE\n"
               "       vandrel-script clients\n";
  return 64;
}

bool readFile(const std::string& path, std::string& text) {
  // With an error_code a missing path yields false instead of an exception, and so ends in the
  // message below.
  std::error_code error;
  std::ifstream in;
  // A folder opens as an empty stream on Linux; only a regular file is a script.
  if (std::filesystem::is_regular_file(path, error)) in.open(path, std::ios::binary);
  if (!in.is_open() || !in) {
    std::cerr << "vandrel-script: cannot read " << path << '\n';
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

// Options and the file may come in any order. A second file name or an unknown option ends in the
// usage text.
int run(const std::vector<std::string>& args) {
  std::set<std::uint8_t> keys;
  std::string path, client;
  for (std::size_t k = 0; k < args.size(); ++k) {
    // A trailing "--key" with no value fails this test and, as it starts with "--", is not taken
    // for a file either.
    if (args[k] == "--key" && k + 1 < args.size()) {
      auto code = vandrel::script::parseInteger(args[++k], 0, 255);
      if (!code) {
        // The index has already moved on, so args[k] is the rejected value, not "--key".
        std::cerr << "vandrel-script: --key takes a virtual-key code 0 to 255, not " << args[k]
                  << '\n';
        return 64;
      }
      keys.insert(static_cast<std::uint8_t>(*code));
    } else if (args[k] == "--client" && k + 1 < args.size()) {
      // The last --client wins, whereas repeated --key codes add up. RunScript checks the value.
      client = args[++k];
    } else if (path.empty() && args[k].rfind("--", 0) != 0) {
      path = args[k];
    } else {
      return usage();
    }
  }
  if (path.empty()) return usage();
  std::string text;
  // The file is read before the platform is built, so an unreadable one returns 66 without
  // touching the system services.
  if (!readFile(path, text)) return 66;
  vandrel::LinuxPlatform system;
  return vandrel::RunScript(text, keys, client, system.platform(), std::cout, std::cerr);
}

} // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage();
  std::string command = args[0];
  // From here args holds just what follows the command, so a size of 1 means exactly one file.
  args.erase(args.begin());
  if (command == "check" && args.size() == 1) {
    std::string text;
    if (!readFile(args[0], text)) return 66;
    return vandrel::CheckScript(text, std::cout);
  }
  if (command == "dump" && args.size() == 1) {
    std::string text;
    if (!readFile(args[0], text)) return 66;
    return vandrel::DumpScript(text, std::cout);
  }
  if (command == "run") return run(args);
  if (command == "clients" && args.empty()) {
    vandrel::LinuxPlatform system;
    return vandrel::ListClients(system.platform(), std::cout);
  }
  return usage();
}

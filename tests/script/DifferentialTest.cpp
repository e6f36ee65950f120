// Each differential/NAME.pas runs twice: through `vandrel-script run`, reading the texts its
// `say` calls send, and as a Free Pascal program in Delphi mode, whose `say` writes a line.
// The outputs must agree byte for byte. A case showing a known difference of the dialects
// gives each side's lines instead, in "// engine: TEXT" and "// fpc: TEXT" comments.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What Free Pascal needs to compile a script: the routines the engine provides itself.
const char* const kPrelude = R"({$mode delphi}{$H+}
uses SysUtils, Math;
procedure say(const s: string); begin writeln(s); end;
function ExceptionMessage: string;
begin
  if ExceptObject is Exception then Result := Exception(ExceptObject).Message else Result := '';
end;
)";

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a command, returns what it wrote to standard output.
std::string capture(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    status = -1;
    return out;
  }
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
    out.append(buf, n);
  status = pclose(pipe);
  return out;
}

std::string quoted(const fs::path& p) {
  return "'" + p.string() + "'";
}

// The say texts among the debug-log lines "HH:MM:SS Packet send: 0A 00 96 01 ...", one a line;
// any other message as "packet: HEX"; the last line is the run-time error box, if any.
std::string saidTexts(const std::string& log) {
  std::istringstream in(log);
  std::string line, out;
  const std::string mark = "Packet send: ";
  while (std::getline(in, line)) {
    std::size_t at = line.find(mark);
    if (at == std::string::npos) {
      if (!line.empty() && line[0] != ' ') out += "engine: " + line + "\n";
      continue;
    }
    std::istringstream hex(line.substr(at + mark.size()));
    std::vector<int> bytes;
    std::string b;
    while (hex >> b)
      bytes.push_back(std::stoi(b, nullptr, 16));
    if (bytes.size() >= 6 && bytes[2] == 0x96 && bytes[3] == 1) {
      std::size_t len = static_cast<std::size_t>(bytes[4] | bytes[5] << 8);
      for (std::size_t k = 0; k < len && 6 + k < bytes.size(); ++k)
        out.push_back(static_cast<char>(bytes[6 + k]));
      out.push_back('\n');
    } else {
      out += "packet: " + line.substr(at + mark.size()) + "\n";
    }
  }
  return out;
}

// The lines after "// SIDE: " in the case, when it states a known difference.
std::string statedOutput(const std::string& source, const std::string& side) {
  std::istringstream in(source);
  std::string line, out;
  const std::string mark = "// " + side + ":";
  bool any = false;
  while (std::getline(in, line)) {
    if (line.rfind(mark, 0) != 0) continue;
    std::string text = line.substr(mark.size());
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    out += text + "\n";
    any = true;
  }
  return any ? out : std::string("\x01");
}

struct Case {
  fs::path source;
  std::string text;
  std::string engine, fpc, fpcErrors;
  bool built = false;
};

// Runs `job(k)` for every case on all cores.
template <typename Job> void inParallel(std::size_t count, Job job) {
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  unsigned n = std::max(2u, std::thread::hardware_concurrency());
  for (unsigned w = 0; w < n; ++w)
    workers.emplace_back([&] {
      for (std::size_t k; (k = next++) < count;)
        job(k);
    });
  for (auto& t : workers)
    t.join();
}

TEST(Differential, EngineAndFreePascalPrintTheSame) {
  std::vector<Case> cases;
  for (const auto& e : fs::directory_iterator(VANDREL_DIFFERENTIAL_CORPUS))
    if (e.path().extension() == ".pas")
      cases.push_back(Case{e.path(), readText(e.path()), {}, {}, {}, false});
  std::sort(cases.begin(), cases.end(),
            [](const Case& a, const Case& b) { return a.source < b.source; });
  ASSERT_GT(cases.size(), 10u);
  fs::path work = fs::temp_directory_path() / ("vandrel-differential-" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  inParallel(cases.size(), [&](std::size_t k) {
    Case& c = cases[k];
    std::string name = c.source.stem().string();
    fs::path dir = work / name;
    fs::create_directories(dir);
    fs::path program = dir / (name + ".pp");
    std::ofstream(program, std::ios::binary) << kPrelude << c.text;
    int status = 0;
    c.fpcErrors = capture(std::string(VANDREL_FPC) + " -Mdelphi -v0 -FE" + quoted(dir) + " " +
                              quoted(program) + " 2>&1",
                          status);
    c.built = status == 0;
    if (c.built) c.fpc = capture(quoted(dir / name) + " 2>&1", status);
    c.engine = saidTexts(capture(
        std::string("'") + VANDREL_SCRIPT_BIN + "' run " + quoted(c.source) + " 2>&1", status));
  });
  fs::remove_all(work);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.filename().string());
    if (!c.built) {
      ADD_FAILURE() << "Free Pascal did not compile it:\n" << c.fpcErrors;
      continue;
    }
    std::string engineWant = statedOutput(c.text, "engine");
    std::string fpcWant = statedOutput(c.text, "fpc");
    if (engineWant == "\x01" && fpcWant == "\x01") {
      EXPECT_EQ(c.engine, c.fpc);
    } else {
      EXPECT_EQ(c.engine, engineWant);
      EXPECT_EQ(c.fpc, fpcWant);
    }
  }
}

} // namespace

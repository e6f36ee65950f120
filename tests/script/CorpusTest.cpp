// Scripts of the kind users share, run as `vandrel-script run` runs them, against one fixed
// scene of the fake client. Each corpus/NAME.pas has NAME.out: the printed lines, then
// "exit: N". A first line "// keys: 112 113" holds those virtual keys down.
#include "FakeClient.h"
#include "FakePlatform.h"
#include "ScriptCommand.h"
#include "client/ClientMemoryMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vandrel {
namespace {

namespace fs = std::filesystem;
namespace M = ClientMemoryMap;

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::set<std::uint8_t> keysOf(const std::string& script) {
  std::set<std::uint8_t> keys;
  if (script.rfind("// keys:", 0) != 0) return keys;
  std::istringstream line(script.substr(8, script.find('\n') - 8));
  int code;
  while (line >> code)
    keys.insert(static_cast<std::uint8_t>(code));
  return keys;
}

// The scene: a player on (100, 200, 7) with 150 of 200 hit points and 50 of 60 mana, a
// backpack with a health potion, a life fluid and gold, and the name "Rand Alor".
std::string runInScene(const std::string& script, int& exitCode) {
  fakes::FakePlatform fake;
  fakes::FakeClient client(fake);
  client.setPlayer(100, 200, 7, 0x10000000, 150, 50);
  client.setU32(M::PlayerMaxHpAddress, 200);
  client.setU32(M::PlayerMaxMpAddress, 60);
  client.setContainer(0, "Backpack", 20, {{266, 1}, {2006, 1}, {2148, 100}});
  client.setText(0x00650000, "Rand Alor");
  std::ostringstream out, err;
  exitCode = RunScript(script, keysOf(script), "$000A03F2", fake.platform, out, err);
  return out.str() + err.str();
}

std::vector<fs::path> corpus(const char* folder = VANDREL_SCRIPT_CORPUS) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".pas") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

class Corpus : public ::testing::TestWithParam<fs::path> {};

TEST_P(Corpus, PrintsTheExpectedLinesAndExitCode) {
  const fs::path script = GetParam();
  int exitCode = -1;
  std::string actual = runInScene(readText(script), exitCode);
  actual += "exit: " + std::to_string(exitCode) + "\n";
  fs::path expected = fs::path(script).replace_extension(".out");
  if (std::getenv("VANDREL_BLESS_CORPUS")) {
    std::ofstream(expected, std::ios::binary) << actual;
    GTEST_SKIP() << "wrote " << expected;
  }
  ASSERT_TRUE(fs::exists(expected)) << expected;
  EXPECT_EQ(actual, readText(expected)) << script;
}

INSTANTIATE_TEST_SUITE_P(Script, Corpus, ::testing::ValuesIn(corpus()),
                         [](const ::testing::TestParamInfo<fs::path>& tpi) {
                           return tpi.param.stem().string();
                         });

TEST(Corpus, CheckPrintsTheSameMessagesAsRun) {
  std::ostringstream out;
  EXPECT_EQ(CheckScript(readText(fs::path(VANDREL_SCRIPT_CORPUS) / "syntax_error.pas"), out), 1);
  EXPECT_EQ(out.str(), "Compiler: [Error] (4:14): ';' expected\nCompiling failed\n");
  std::ostringstream ok;
  EXPECT_EQ(CheckScript("var spare: integer; begin end.", ok), 0);
  EXPECT_EQ(ok.str(), "Compiler: [Hint] (1:5): Variable 'spare' never used\n");
}

TEST(Corpus, DumpPrintsEveryRoutineByName) {
  std::ostringstream out;
  EXPECT_EQ(DumpScript("procedure greet(n: integer); begin if n > 2 then say('hi'); end;\n"
                       "begin greet(3); end.",
                       out),
            0);
  const std::string text = out.str();
  for (const char* line : {"routine 0 main", "routine 1 greet", "JLeK        r1, 2, ->", "'hi'",
                           "CallHost    r0, say", "Call        r0, greet", "Ret", "Halt"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  std::ostringstream bad;
  EXPECT_EQ(DumpScript("begin x := 1; end.", bad), 1);
  EXPECT_EQ(bad.str(), "Compiler: [Error] (1:7): Unknown identifier 'x'\nCompiling failed\n");
  // every script of both corpora can be dumped, with no unnamed instruction (only the corpus
  // of user scripts has some that are meant not to compile)
  std::vector<fs::path> scripts = corpus();
  const std::size_t userScripts = scripts.size();
  for (const fs::path& script : corpus(VANDREL_DIFFERENTIAL_CORPUS))
    scripts.push_back(script);
  for (std::size_t k = 0; k < scripts.size(); ++k) {
    std::ostringstream listing;
    int status = DumpScript(readText(scripts[k]), listing);
    if (k < userScripts && status != 0) continue;
    EXPECT_EQ(status, 0) << scripts[k];
    EXPECT_EQ(listing.str().find("  ? "), std::string::npos) << scripts[k];
  }
}

} // namespace
} // namespace vandrel

/*
 * Checks the text helpers: splitting at line breaks, joining with CR LF, replacing a file and
 * reading one. Splitting and joining agree that a break ends a line, so joined lines split back
 * into the same list, empty ones included. The file helpers are tried on targets that are missing
 * or are folders.
 */
#include "profiles/TextFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace vandrel {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// "a\r\n" gives one line and a lone "\r\n" gives one empty line, while a last line without a break
// still counts. In "a\r\r\nb" the first CR stands alone and the CR LF after it is one break, hence
// the empty line.
TEST(SplitLinesTest, EndsALineAtEveryKindOfBreak) {
  struct Case {
    std::string text;
    Lines lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"\r\n", {""}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}}, // LF then CR are two breaks
      {"a\r\r\nb", {"a", "", "b"}},
      {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitLines(c.text), c.lines) << '"' << c.text << '"';
}

TEST(JoinLinesTest, EveryLineEndsInCrLf) {
  EXPECT_EQ(JoinLinesCrLf({}), "");
  EXPECT_EQ(JoinLinesCrLf({""}), "\r\n");
  EXPECT_EQ(JoinLinesCrLf({"a", "b"}), "a\r\nb\r\n");
}

TEST(ReplaceFileTest, ATargetThatIsAFolderIsReportedAndKept) {
  const fs::path dir =
      fs::temp_directory_path() / ("vandrel-textfile-" + std::to_string(std::random_device{}()));
  fs::remove_all(dir);
  fs::create_directories(dir / "taken");
  const std::string path = (dir / "taken").string();
  EXPECT_THROW(ReplaceFile(path, "x"), FileError);
  EXPECT_TRUE(fs::is_directory(path));
  // The single entry is the folder "taken" itself, so the failed replacement left no temporary
  // file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
  fs::remove_all(dir);
}

// Both cases give an empty optional and not an exception, so a caller can treat them as "no file".
TEST(ReadRegularFileTest, MissingFileAndFolderGiveNothing) {
  EXPECT_FALSE(ReadRegularFile("/nonexistent-vandrel/wpt.txt").has_value());
  EXPECT_FALSE(ReadRegularFile(fs::temp_directory_path().string()).has_value());
}

} // namespace
} // namespace vandrel

// Runs the real executable on test scripts: the demo script passes, a wrong expectation fails
// with a message that names the file, the line and both values.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "run_app.h"
#include "support/test_env.h"

namespace {

using qmtest::Outcome;

Outcome Quillmar(const std::string& args) {
  return qmtest::RunApp(args);
}

TEST(App, DemoScriptPassesAndAWrongExpectationFailsReadably) {
  qmtest::TempDir dir;
  std::string common = " --headless --seed 7 --data-dir " + dir.File("data") + " --assets " +
                       qmtest::AssetsDir().string() + " --scene Demo --script ";
  std::string demo = (qmtest::SourceDir() / "tests/scripts/demo.txt").string();
  Outcome ok = Quillmar(common + demo);
  EXPECT_EQ(ok.code, 0) << ok.output;
  EXPECT_NE(ok.output.find("commands passed"), std::string::npos) << ok.output;

  std::string text = qmtest::ReadFile(demo);
  size_t at = text.find("Tapped 1 time");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 13, "Tapped 9 times");
  std::string wrong = dir.File("wrong.txt");
  qmtest::WriteFile(wrong, text);
  Outcome bad = Quillmar(common + wrong);
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(
      bad.output.find("wrong.txt:6: expect DemoUI/Title text Tapped 9 times: expected \"Tapped 9 times\" "
                      "but was \"Tapped 1 time\""),
      std::string::npos)
      << bad.output;
}

TEST(App, FlagsAreChecked) {
  struct Case {
    const char* args;
    int code;
    const char* says;
  };
  const Case cases[] = {
      {"--version", 0, "Quillmar "},
      {"--help", 0, "--script FILE"},
      {"--seed minus", 2, "--seed needs a whole number"},
      {"--script", 2, "--script needs a value"},
      {"--fly", 2, "unknown option --fly"},
      {"--headless --script /nonexistent/x.txt", 1, "cannot read the script"},
  };
  for (const Case& c : cases) {
    Outcome r = Quillmar(c.args);
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
  }
}

}  // namespace

// The script runner against a live engine: commands, values with spaces, and failure reports
// naming the line, the command and what was expected.
#include "engine/script.h"

#include <gtest/gtest.h>

#include "engine/components.h"
#include "support/harness.h"

namespace {

struct Script : ::testing::Test {
  qmtest::Harness h;
  eng::ScriptRunner runner{h.Driver(), h.Log()};
  eng::Text* label = nullptr;
  void SetUp() override {
    eng::World& w = h.World();
    eng::Node* canvas = w.CreateNode("Canvas");
    canvas->Add<eng::Canvas>()->sortingOrder = 3;
    eng::Node* button = w.CreateNode("Button", canvas);
    button->Add<eng::Image>();
    button->Add<eng::Button>()->onClick.Add([this] {
      label->text = "was tapped";
      eng::Log::Info("button tapped");
    });
    label = w.CreateNode("Label", canvas)->Add<eng::Text>();
    label->text = "not yet";
    w.CreateNode("Hidden", canvas)->SetActive(false);
  }
};

TEST_F(Script, RunsEveryCommand) {
  auto r = runner.Run(R"(# a comment, then a blank line

expect Canvas/Label text not yet
expect "Canvas/Label" text "not yet"
expect Hidden active false
expect Hidden exists true
expect Nowhere exists false
expect Label sorting 3
tap Canvas/Button
expect Label text was tapped
expect-log button tapped
wait 0.5
frames 2
key back
)",
                      "ok.txt");
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.commands, 12);
  EXPECT_GE(h.Engine().GetTime().FrameCount(), 30u + 2 + 1 + 2);
}

TEST_F(Script, StopsAtTheFirstFailureWithAReadableMessage) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"frames 1\nexpect Label text done\nexpect Nowhere exists true",
       "bad.txt:2: expect Label text done: expected \"done\" but was \"not yet\""},
      {"expect Label sorting 4", "bad.txt:1: expect Label sorting 4: expected 4 but was 3"},
      {"expect Hidden active true", "expected true but was false"},
      {"expect Nowhere text x", "no node at Nowhere"},
      {"tap Hidden", "Hidden is not active"},
      {"tap Label", "the pointer hit Canvas/Button above Label"},
      {"expect-log never said", "expected the log to contain \"never said\""},
      {"wait soon", "wait needs a number of seconds"},
      // Waits past an hour are refused rather than run for days (or wrapped to a negative count).
      {"wait 3600.5", "wait needs a number of seconds (at most 3600)"},
      {"wait 1e300", "wait needs a number of seconds (at most 3600)"},
      {"frames 216001", "frames needs a whole number (at most 216000)"},
      {"frames 2147483647", "frames needs a whole number (at most 216000)"},
      {"jump Label", "unknown command \"jump\""},
      {"screenshot out.png", "could not write out.png"},
      {"key tab", "unknown key \"tab\""},
      {"expect Canvas/Button focused true", "expected true but was false"},
  };
  for (const Case& c : cases) {
    auto r = runner.Run(c.script, "bad.txt");
    EXPECT_FALSE(r.ok) << c.script;
    EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
  }
}

TEST_F(Script, KeysMoveTheFocusAndTapIt) {
  auto r = runner.Run(
      "key down\nexpect Canvas/Button focused true\nkey enter\nexpect Label text \"was tapped\"\n"
      "key blur\nkey focus\n",
      "keys.txt");
  EXPECT_TRUE(r.ok) << r.message;
}

}  // namespace

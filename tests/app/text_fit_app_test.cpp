// The text-fit check of the real binary: every view template and gallery sample, in every
// language and at every size, measured with the shipped fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_app.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;
using qmtest::RunApp;

TEST(CheckTextFlag, EveryLabelOfTheShippedViewsFits) {
  qmtest::Outcome r = RunApp("--check-text --assets " + qmtest::AssetsDir().string());
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("in 3 languages and 3 sizes: no faults"), std::string::npos) << r.output;
}

// A copy of the resource store whose word table says one word longer: the check names the view,
// the language and size, the node and the text.
TEST(CheckTextFlag, ALongerWordIsNamedWithItsViewLanguageNodeAndText) {
  struct Case {
    const char* lang;
    const char* from;  // the shipped text (a JSON member)
    const char* to;
    const char* view;
    const char* node;
    const char* fault;
  };
  const Case cases[] = {
      {"fr", R"("PauseUI_Restart": "Recommencer")", R"("PauseUI_Restart": "Recommencer la partie")",
       "PauseUI", "PauseUI/Panel/ReStarBtn/Text", "is wider than its box"},
      {"es", R"("MainUI_PlayBtn_id": "Jugar")", R"("MainUI_PlayBtn_id": "Jugarahoramismo")", "MainUI",
       "MainUI/PlayBtn/Text", "has a word wider than its box"},
  };
  for (const Case& c : cases) {
    qmtest::TempDir dir;
    fs::path copy = dir.Path() / "assets";
    fs::create_directories(copy);
    for (const char* part : {"Prefabs", "Images", "Fonts", "Sound"})
      fs::create_directory_symlink(qmtest::AssetsDir() / part, copy / part);
    fs::copy(qmtest::AssetsDir() / "Config", copy / "Config", fs::copy_options::recursive);
    fs::path table = copy / "Config/Localization" / (std::string(c.lang) + ".json");
    std::string text = qmtest::ReadFile(table);
    size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, std::string(c.from).size(), c.to);
    qmtest::WriteFile(table, text);

    qmtest::Outcome r = RunApp("--check-text --lang " + std::string(c.lang) + " --assets " + copy.string());
    EXPECT_EQ(r.code, 1) << r.output;
    std::string to(c.to);
    std::string word = to.substr(to.find(": \"") + 2);  // the quoted text
    bool named = false;
    size_t line = 0;
    while (!named && line < r.output.size()) {
      size_t end = r.output.find('\n', line);
      std::string l = r.output.substr(line, end - line);
      named = l.rfind(std::string(c.view) + " [" + c.lang + " ", 0) == 0 &&
              l.find(c.node) != std::string::npos && l.find(word) != std::string::npos &&
              l.find(c.fault) != std::string::npos;
      line = end == std::string::npos ? r.output.size() : end + 1;
    }
    EXPECT_TRUE(named) << c.view << " " << c.node << " " << word << "\n" << r.output;
  }
}

}  // namespace

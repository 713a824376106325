// The check that every shipped text can be drawn: the shipped assets pass; a character no font
// has, a text that is not UTF-8 and a font that cannot be read are each named.
#include "game/font_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/test_env.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

int Check(const fs::path& root, std::string& report) {
  std::ostringstream out;
  int n = CheckFontCoverage(root.string(), out);
  report = out.str();
  return n;
}

TEST(FontCoverage, ShippedTextsAllHaveTheirCharacters) {
  std::string report;
  EXPECT_EQ(Check(qmtest::AssetsDir(), report), 0) << report;
}

TEST(FontCoverage, NamesEachFault) {
  const fs::path sans = qmtest::AssetsDir() / "Fonts/QuillmarSans.ttf";
  const fs::path fallback = qmtest::AssetsDir() / "Fonts/QuillmarFallback.ttf";
  struct Case {
    const char* name;
    const char* file;
    std::string text;
    bool withFallback;
    std::string want;  // "" for a clean tree
  } cases[] = {
      {"a word table string", "Config/Localization/fr.json", R"({"TextKey": {"a": ["Prix : 2 \u2605"]}})",
       true, "Config/Localization/fr.json: U+2605 '\u2605' is in no shipped font"},
      {"a template text", "Prefabs/Menu/X.json", R"({"components": [{"text": "Caf\u00e9"}]})", false, ""},
      {"a character only the fallback has", "Prefabs/Menu/X.json", "{\"text\": \"\u6e96\u5099\"}", true, ""},
      {"the fallback missing", "Prefabs/Menu/X.json", "{\"text\": \"\u6e96\"}", false,
       "Prefabs/Menu/X.json: U+6E96"},
      {"a page", "Pages/privacy.md", "# Privacy \u2603\n", true, "Pages/privacy.md: U+2603"},
      {"a licence is read, not drawn", "licenses/X.txt", "\u2603", false, ""},
      {"the licence table", "LICENSES.md", "\u2603", false, ""},
      {"not UTF-8", "Pages/terms.txt", "caf\xe9", true, "Pages/terms.txt: a text that is not UTF-8"},
      {"a UTF-8 text cut short", "Pages/terms.txt", "caf\xc3", true,
       "Pages/terms.txt: a text that is not UTF-8"},
      {"a broken font", "Fonts/Broken.ttf", "not a font", true,
       "Fonts/Broken.ttf: not a font with a Unicode character map"},
      {"a picture is no text", "Images/x.png", "\u2603", true, ""},
  };
  for (const Case& c : cases) {
    qmtest::TempDir dir;
    fs::create_directories(dir.Path() / "Fonts");
    fs::copy_file(sans, dir.Path() / "Fonts/QuillmarSans.ttf");
    if (c.withFallback) fs::copy_file(fallback, dir.Path() / "Fonts/QuillmarFallback.ttf");
    qmtest::WriteFile(dir.Path() / c.file, c.text);
    std::string report;
    int n = Check(dir.Path(), report);
    if (c.want.empty()) {
      EXPECT_EQ(n, 0) << c.name << "\n" << report;
    } else {
      EXPECT_EQ(n, 1) << c.name << "\n" << report;
      EXPECT_NE(report.find(c.want), std::string::npos) << c.name << "\n" << report;
    }
  }
}

TEST(FontCoverage, NoFontAtAll) {
  qmtest::TempDir dir;
  qmtest::WriteFile(dir.Path() / "Config/Common.json", R"({"a": "b"})");
  std::string report;
  EXPECT_EQ(Check(dir.Path(), report), 1);
  EXPECT_NE(report.find("no font"), std::string::npos) << report;
}

}  // namespace
}  // namespace qm

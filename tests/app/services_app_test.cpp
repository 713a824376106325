// The real game with its device services: the consent pop-up is answered once and remembered in
// the preference file, the banner comes back every run, the language follows --lang and the
// locale, and the word tables pass the content check.
#include <gtest/gtest.h>

#include "run_app.h"
#include "support/test_env.h"

namespace {

std::string Script(const qmtest::TempDir& dir, const std::string& name, const std::string& body) {
  std::string file = dir.File(name);
  qmtest::WriteFile(file, body);
  return file;
}

TEST(ServicesApp, ConsentIsAskedOnceAndTheBannerShowsEveryRun) {
  qmtest::TempDir dir;
  std::string args = "--headless --scene Game --data-dir " + dir.File("data") + " --script ";
  qmtest::Outcome first = qmtest::RunApp(args + Script(dir, "first.txt", R"(wait 0.5
expect SimConsent/Card/TitleText text "Your privacy"
expect SimAdBanner/Strip/Badge/Text text "Simulated ad"
tap SimConsent/Card/AcceptBtn
wait 0.2
expect SimConsent exists false
)"),
                                         "env LANG=en_GB.UTF-8 LC_ALL= LC_MESSAGES= ");
  ASSERT_EQ(first.code, 0) << first.output;
  EXPECT_NE(qmtest::ReadFile(dir.File("data/prefs.json")).find("accepted"), std::string::npos);
  qmtest::Outcome second = qmtest::RunApp(args + Script(dir, "second.txt", R"(wait 0.5
expect SimConsent exists false
expect SimAdBanner/Strip/Badge/Text text "Publicité simulée"
)"),
                                          "env LANG=fr_FR.UTF-8 LC_ALL= LC_MESSAGES= ");
  EXPECT_EQ(second.code, 0) << second.output;
  qmtest::Outcome spanish = qmtest::RunApp(args + Script(dir, "third.txt", R"(wait 0.5
expect SimAdBanner/Strip/Badge/Text text "Anuncio simulado"
)") + " --lang es",
                                           "env LANG=fr_FR.UTF-8 ");
  EXPECT_EQ(spanish.code, 0) << spanish.output;
}

// The bottom banner stays over every screen: the level's prop buttons must sit clear of it on a
// tall phone, a short one and a landscape window, or its strip takes their taps.
TEST(ServicesApp, TheBannerLeavesTheLevelsButtonsFree) {
  for (const char* size : {"540x960", "1080x2400", "1280x720"}) {
    SCOPED_TRACE(size);
    qmtest::TempDir dir;
    qmtest::Outcome run =
        qmtest::RunApp("--headless --scene Game --lang en --size " + std::string(size) + " --data-dir " +
                       dir.File("data") + " --script " + Script(dir, "level.txt", R"(wait 0.5
tap SimConsent/Card/AcceptBtn
wait 0.3
expect SimAdBanner/Strip exists true
tap MainUI/PlayBtn
wait 0.5
tap NoviceGuide/OKBtn
wait 1
tap GameUI/ImageBtn
wait 0.3
tap GameUI/ResetBtn
wait 0.3
tap GameUI/HintBtn
)"));
    EXPECT_EQ(run.code, 0) << run.output;
  }
}

TEST(ServicesApp, LanguageFlagTakesOnlyOurLanguages) {
  qmtest::Outcome bad = qmtest::RunApp("--headless --lang de");
  EXPECT_NE(bad.code, 0);
  EXPECT_NE(bad.output.find("--lang takes en, fr or es"), std::string::npos) << bad.output;
}

TEST(ServicesApp, CheckConfigCoversTheWordTables) {
  qmtest::TempDir dir;
  std::filesystem::copy(qmtest::AssetsDir(), dir.Path() / "assets", std::filesystem::copy_options::recursive);
  qmtest::Outcome good = qmtest::RunApp("--check-config --assets " + (dir.Path() / "assets").string());
  EXPECT_EQ(good.code, 0) << good.output;
  std::filesystem::remove(dir.Path() / "assets/Config/Localization/es.json");
  qmtest::Outcome bad = qmtest::RunApp("--check-config --assets " + (dir.Path() / "assets").string());
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.output.find("Config/Localization/es: missing"), std::string::npos) << bad.output;
}

}  // namespace

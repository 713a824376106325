// The loading screen's pace, label and tips, its one change to the scene "Game", and the
// scene change behind the waiting panel.
#include <set>
#include <string>

#include "platform/device.h"
#include "platform/table_localization.h"
#include "ui/loading_ui.h"
#include "ui/waiting_panel.h"
#include "ui_fixture.h"

namespace {

TEST(LoadingUI, TheLabelShowsTheWholePercentNeverAbove100) {
  struct Case {
    float progress;
    const char* text;
  };
  const Case cases[] = {{0, "0%"},   {0.5f, "50%"},   {0.999f, "99%"},
                        {1, "100%"}, {1.04f, "100%"}, {-0.2f, "0%"}};
  for (const Case& c : cases) EXPECT_EQ(qm::LoadingUI::ProgressText(c.progress), c.text) << c.progress;
}

struct Loading : ::testing::Test {
  void SetUp() override {
    qm::Device::Use(std::make_unique<qm::TableLocalization>(language));
    qm::RegisterLoadingScene(h.World());
    h.World().RegisterScene("Game", [](eng::World& w) { w.CreateNode("GameRoot"); });
    h.World().sceneLoaded.Add([&](const std::string& name) {
      if (name == "Game") ++gameLoads;
    });
    h.LoadScene("Loading");
    loading = h.World().FindFirst<qm::LoadingUI>();
    ASSERT_NE(loading, nullptr);
  }
  void TearDown() override { qm::Device::Reset(); }
  qm::Language language = qm::Language::en;
  qmtest::Harness h;
  qm::LoadingUI* loading = nullptr;
  int gameLoads = 0;
};

TEST_F(Loading, TheBarRisesToFullAndOpensTheGameExactlyOnce) {
  EXPECT_EQ(h.Text("LoadingScene/Content/Caption"), "Loading\u2026");  // the English word table
  EXPECT_EQ(loading->progressImg, h.Find("LoadingScene/Content/Bar/Fill")->Get<eng::Image>());
  int last = -1, rises = 0;
  double seconds = 0;
  while (h.World().ActiveScene() != "Game" && seconds < 20) {
    int percent = std::stoi(h.Text("LoadingScene/Content/Bar/Percent"));
    EXPECT_LE(percent, 100);
    EXPECT_GE(percent, last);
    if (percent > last) ++rises;
    float fill = loading->progressImg->fillAmount;
    EXPECT_GE(fill, 0.0f);
    EXPECT_LE(fill, 1.0f);
    last = percent;
    h.Frames(1);
    seconds += 1.0 / 60;
  }
  EXPECT_EQ(h.World().ActiveScene(), "Game");
  EXPECT_GT(rises, 10);
  EXPECT_GT(seconds, 1.0);  // paced by time, about 4 s on average
  EXPECT_LT(seconds, 12.0);
  h.Seconds(2);
  EXPECT_EQ(gameLoads, 1);
  EXPECT_FALSE(h.Exists("LoadingScene"));
  EXPECT_TRUE(h.Exists("GameRoot"));
}

// The line under the title follows the player's language like the caption (the tips are the
// game's fixed English texts).
struct LoadingInOtherLanguages : Loading {};
TEST_F(LoadingInOtherLanguages, TheSubtitleComesFromTheWordTable) {
  const std::pair<qm::Language, const char*> cases[] = {
      {qm::Language::en, "Match the tiles, clear the board!"},
      {qm::Language::fr, "Reliez les tuiles, videz le plateau\u202f!"},
      {qm::Language::es, "\u00a1Une las fichas, vac\u00eda el tablero!"}};
  for (const auto& [lang, text] : cases) {
    qm::Device::Use(std::make_unique<qm::TableLocalization>(lang));
    h.LoadScene("Loading");
    EXPECT_EQ(h.Text("LoadingScene/Content/Subtitle"), text) << qm::LanguageCode(lang);
  }
}

// The tips: the fixed English ones in English, the word table's in French and Spanish.
TEST_F(LoadingInOtherLanguages, TipsComeFromTheWordTable) {
  const struct {
    qm::Language lang;
    const char* first;  // the first tip
  } cases[] = {{qm::Language::en, "Tips\uFF1AMatch two more distant tile to get a higher score."},
               {qm::Language::fr,
                "Astuce\u202f: reliez des tuiles plus \u00e9loign\u00e9es pour marquer plus de points."},
               {qm::Language::es, "Consejo: une fichas m\u00e1s alejadas para sumar m\u00e1s puntos."}};
  for (const auto& c : cases) {
    qm::Device::Use(std::make_unique<qm::TableLocalization>(c.lang));
    EXPECT_EQ(qm::LoadingUI::TipText(0), c.first) << qm::LanguageCode(c.lang);
    std::set<std::string> tips;
    for (size_t k = 0; k < qm::LoadingUI::TIPS().size(); ++k) tips.insert(qm::LoadingUI::TipText(k));
    EXPECT_EQ(tips.size(), qm::LoadingUI::TIPS().size()) << "a tip is missing or repeated";
    h.LoadScene("Loading");
    for (int k = 0; k < 2; ++k) {  // the tip shown, and after it changed
      EXPECT_EQ(tips.count(h.Text("LoadingScene/Content/TipPanel/Tip")), 1u) << qm::LanguageCode(c.lang);
      h.Seconds(2.05);
    }
  }
  EXPECT_FALSE(h.Log().Contains("text missing"));
}

TEST_F(Loading, TipsComeFromTheListAndChangeEveryTwoSeconds) {
  const auto& tips = qm::LoadingUI::TIPS();
  ASSERT_EQ(tips.size(), 3u);
  EXPECT_EQ(tips[0], "Tips\xEF\xBC\x9AMatch two more distant tile to get a higher score.");
  EXPECT_EQ(tips[2],
            "Tips\xEF\xBC\x9AIn the Themes Pannel, you can close theimages you don\xE2\x80\x99t like.");
  auto tipShown = [&] {
    std::string t = h.Text("LoadingScene/Content/TipPanel/Tip");
    return std::find(tips.begin(), tips.end(), t) != tips.end();
  };
  EXPECT_TRUE(tipShown());
  loading->tipsTime = 0;
  h.Seconds(1.5);
  EXPECT_NEAR(loading->tipsTime, 1.5, 0.02);
  h.Seconds(0.55);
  EXPECT_LT(loading->tipsTime, 0.1);  // it reached 2 s and started again
  EXPECT_TRUE(tipShown());
  h.Engine().GetTime().SetTimeScale(0);  // game time: a paused game changes no tip
  float before = loading->tipsTime;
  h.Seconds(3);
  EXPECT_FLOAT_EQ(loading->tipsTime, before);
  h.Engine().GetTime().SetTimeScale(1);
}

TEST(SceneManagerHelper, ChangesTheSceneBehindTheWaitingPanel) {
  qmtest::Harness h;
  qm::RegisterUiKinds();
  int builds = 0;
  h.World().RegisterScene("Next", [&](eng::World& w) {
    ++builds;
    w.CreateNode("NextRoot");
  });
  auto* ui = qm::UIManager::GetInstance();
  auto* helper = qm::SceneManagerHelper::Instance();
  ASSERT_NE(helper, nullptr);
  helper->StartLoadScene("Next");
  EXPECT_EQ(ui->_waitingPanel->reference, 1);
  EXPECT_EQ(ui->_waitingPanel->contentText, "Loading\u2026\u2026");
  h.Frames(10);
  EXPECT_EQ(builds, 0);  // the smoothed progress is still running
  EXPECT_LT(helper->currentProgress, 0.9f);
  h.Frames(40);
  EXPECT_EQ(builds, 1);
  EXPECT_TRUE(h.Exists("NextRoot"));
  EXPECT_EQ(ui->_waitingPanel->reference, 0);
  EXPECT_GE(helper->currentProgress, 1.0f);  // it kept its node across the change

  eng::LogCapture log;
  helper->StartLoadScene("Nowhere");
  h.Frames(2);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "no scene named Nowhere"));
  EXPECT_EQ(ui->_waitingPanel->reference, 0);
}

}  // namespace

// The waiting panel's count and delay, the waiting label, and the screen fit.
#include "engine/time.h"
#include "game/config.h"
#include "ui/safe_area_view.h"
#include "ui/view_utils.h"
#include "ui/waiting_panel.h"
#include "ui_fixture.h"

namespace {

using Waiting = qmtest::UiFixture;

TEST_F(Waiting, ThePanelStaysUpWhileRequestsAreOpen) {
  ASSERT_NE(ui->_waitingPanel, nullptr);
  eng::Node* panel = ui->_waitingPanel->GetNode();
  EXPECT_EQ(panel->Parent(), ui->_CanTransformWaiting);
  h->Frames(1);
  EXPECT_FALSE(panel->ActiveSelf());  // nothing asked for: it switches itself off

  ui->ShowWaitingPanel("Saving", true, false);
  ui->ShowWaitingPanel("Saving", false, false);
  h->Frames(1);
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_EQ(h->Text(panel->Path() + "/TextContent"), "Saving");
  EXPECT_FALSE(panel->Find("ImageLogo")->ActiveSelf());
  ui->HideWaitingPanel(false);
  h->Frames(1);
  EXPECT_TRUE(panel->ActiveSelf());
  ui->HideWaitingPanel(false);
  ui->HideWaitingPanel(false);  // more hides than shows stop at 0
  EXPECT_EQ(ui->_waitingPanel->reference, 0);
  h->Frames(1);
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_EQ(ui->_waitingPanel->contentText, "");

  qm::ViewUtils::ShowWaiting();
  qm::ViewUtils::ShowWaiting();
  qm::ViewUtils::ShowWaiting();
  qm::ViewUtils::RemoveAllWaitings();
  h->Frames(1);
  EXPECT_FALSE(panel->ActiveSelf());
}

TEST_F(Waiting, ADelayedPanelShowsItsBackgroundOnlyOnceTheDelayPassed) {
  int64_t now = 1'000'000'000;
  eng::WallClock::SetSource([&] { return now; });
  qm::Config::Instance().displayWaitingPanelDelay = 0.5f;
  auto* p = ui->_waitingPanel;
  p->Show("Wait", false, true);
  h->Frames(1);
  eng::Node* bg = p->GetNode()->Find("ImageMask");
  eng::Node* group = p->GetNode()->Find("ImageLoadingGroup");
  EXPECT_FALSE(bg->ActiveSelf());
  EXPECT_FALSE(group->ActiveSelf());
  int64_t due = p->showTime;
  EXPECT_EQ(due, now + 5'000'000);
  now += 3'000'000;
  p->Show("Wait", false, true);  // a second request does not restart the delay
  EXPECT_EQ(p->showTime, due);
  h->Frames(1);
  EXPECT_FALSE(bg->ActiveSelf());
  now += 3'000'000;
  h->Frames(1);
  EXPECT_TRUE(bg->ActiveSelf());
  EXPECT_TRUE(group->ActiveSelf());
  qm::Config::Instance().displayWaitingPanelDelay = 0;
  eng::WallClock::SetSource(nullptr);
}

// On a still screen the frame loop sleeps until the next task is due: it must wake when the
// delay is over, not up to a whole idle spell later.
TEST_F(Waiting, AnIdleLoopWakesWhenTheDelayIsOver) {
  qm::Config::Instance().displayWaitingPanelDelay = 0.5f;
  ui->_waitingPanel->Show("Wait", false, true);
  h->Frames(24);  // 0.4 s
  EXPECT_LE(h->Engine().IdleSeconds(), 0.1 + 0.01 + 1e-6);
  qm::Config::Instance().displayWaitingPanelDelay = 0;
}

TEST_F(Waiting, TheWaitingLabelCyclesOnRealTimeEvenWhenTheGameIsPaused) {
  ui->ShowWaitingPanel("", false, false);
  h->Frames(1);
  eng::Node* label = ui->_waitingPanel->GetNode()->Find("WaitingLabel");
  h->Engine().GetTime().SetTimeScale(0);
  std::vector<std::string> seen{h->Text(label->Path())};
  for (int i = 0; i < 4; ++i) {
    h->Seconds(0.7);
    seen.push_back(h->Text(label->Path()));
  }
  EXPECT_EQ(seen,
            (std::vector<std::string>{"waiting..", "waiting...", "waiting....", "waiting..", "waiting..."}));
  h->Engine().GetTime().SetTimeScale(1);
}

TEST(SafeArea, ContentKeepsTheDesignWidthAndAHeightBetween1920And2160) {
  struct Case {
    float w, h;
    eng::Vec2 size;
    float scale;
    float bars[4];  // left, right, top, bottom on a mask area the screen's shape, 1080 wide
  };
  const Case cases[] = {
      {1080, 1920, {1080, 1920}, 1, {0, 0, 0, 0}},
      {540, 960, {1080, 1920}, 1, {0, 0, 0, 0}},
      {1080, 2400, {1080, 2160}, 1, {0, 0, 120, 120}},
      {1536, 2048, {1080, 1920}, 0.75f, {0, 0, 0, 0}},
      {1280, 720, {1080, 1920}, 0.31640625f, {0, 0, 0, 0}},
      {3000, 900, {1080, 1920}, 0.16875f, {183.6f, 183.6f, 0, 0}},  // wider than 2.2:1: side bars
  };
  qm::SafeAreaView view;
  for (const Case& c : cases) {
    auto fit = view.Compute(c.w, c.h);
    EXPECT_EQ(fit.size, c.size) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(fit.scale, c.scale) << c.w << "x" << c.h;
    auto bars = view.ComputeBars(fit, {1080, 1080 * c.h / c.w});
    EXPECT_NEAR(bars.left, c.bars[0], 0.01) << c.w << "x" << c.h;
    EXPECT_NEAR(bars.right, c.bars[1], 0.01) << c.w << "x" << c.h;
    EXPECT_NEAR(bars.top, c.bars[2], 0.01) << c.w << "x" << c.h;
    EXPECT_NEAR(bars.bottom, c.bars[3], 0.01) << c.w << "x" << c.h;
  }
}

TEST_F(Waiting, TheCanvasRefitsOncePerResize) {
  h->Frames(2);
  eng::Node* popUp = ui->_CanTransformPopUp;
  EXPECT_EQ(popUp->rect.sizeDelta, (eng::Vec2{1080, 1920}));
  eng::LogCapture log;
  h->Platform().SetWindowSize({1080, 2400});
  h->Frames(3);
  EXPECT_EQ(log.Count("Screen resolution changes to: 1080x2400"), 1);
  EXPECT_EQ(popUp->rect.sizeDelta, (eng::Vec2{1080, 2160}));
  eng::Node* bars = h->World().FindWithTag("_TagCanvas")->Find("ScreenBars");
  EXPECT_FLOAT_EQ(bars->Find("Top")->rect.sizeDelta.y, 120);
  EXPECT_FLOAT_EQ(bars->Find("Bottom")->rect.sizeDelta.y, 120);
  h->Platform().SetWindowSize({1536, 2048});
  h->Frames(2);
  EXPECT_FLOAT_EQ(popUp->rect.scale.x, 0.75f);
  EXPECT_EQ(log.Count("Screen resolution changes to:"), 2);

  eng::Node* adapt = h->World().CreateNode("Adapted");
  adapt->Add<qm::AdaptScreen>();
  EXPECT_EQ(adapt->rect.sizeDelta, popUp->rect.sizeDelta);
}

}  // namespace

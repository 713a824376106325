// The root's hooks reach the real audio player and the installed advertisement service.
#include "core/startup/device_hooks.h"

#include <gtest/gtest.h>

#include "audio/audio_manager.h"
#include "core/startup/game_manager.h"
#include "data/save_model.h"
#include "engine/components.h"
#include "game/config.h"
#include "platform/fakes.h"
#include "support/harness.h"

namespace {

class DeviceHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qm::Config::Reset();
    qm::SaveModel::Reset();
    qm::GameManager::services() = {};
    qm::ConnectDeviceHooks();
    qm::RegisterGameScene(h.World());
  }
  void TearDown() override {
    qm::GameManager::services() = {};
    qm::SaveModel::Reset();
    qm::Config::Reset();
  }

  qmtest::Harness h;
  qm::DeviceDoubles device;
};

TEST_F(DeviceHooksTest, StartUpPlaysTheMusicAndShowsTheBannerAndConsentOnce) {
  h.LoadScene("Game");
  h.Frames(1);
  qm::AudioManager* audio = qm::AudioManager::Instance();
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->musicSource->Clip(), "Sound/BGM");
  EXPECT_TRUE(audio->musicSource->IsPlaying());
  EXPECT_EQ(device.ads.initializeCalls, 1);
  EXPECT_TRUE(device.ads.IsBannerShown());
  EXPECT_EQ(device.ads.consentShows, 1);
  EXPECT_EQ(device.store.initializeCalls, 1) << "the store handler starts with the ads";
}

TEST_F(DeviceHooksTest, NoConsentPopUpOnceTheAnswerIsKnown) {
  device.ads.consentSet = true;
  h.LoadScene("Game");
  h.Frames(1);
  EXPECT_EQ(device.ads.consentShows, 0);
  EXPECT_TRUE(device.ads.IsBannerShown());
}

TEST_F(DeviceHooksTest, PressingAButtonPlaysTheClick) {
  h.World().RegisterScene("Buttons", [](eng::World& w) {
    w.CreateNode("Hall")->Add<qm::HallController>();
    eng::Node* canvas = w.CreateNode("Canvas");
    canvas->Add<eng::Canvas>();
    eng::Node* button = w.CreateNode("Button", canvas);
    button->rect.sizeDelta = {300, 120};
    button->Add<eng::Image>();
    button->Add<eng::Button>();
  });
  h.LoadScene("Buttons");
  ASSERT_TRUE(h.Tap("Button"));
  qm::AudioManager* audio = qm::AudioManager::Instance();
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->effectSource->Clip(), "Sound/click");
  EXPECT_TRUE(audio->effectSource->IsPlaying());
}

}  // namespace

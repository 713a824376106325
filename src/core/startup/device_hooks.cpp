// The root's hooks, each reaching the service installed at the time it runs.
#include "core/startup/device_hooks.h"

#include "audio/audio_manager.h"
#include "core/startup/game_manager.h"
#include "pay/fb_statistics.h"
#include "platform/device.h"

namespace qm {

void ConnectDeviceHooks() {
  GameManager::Services& s = GameManager::services();
  s.playBGM = [](const std::string& path) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayBGM(path);
  };
  s.playSingle = [](const std::string& path) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySingle(path);
  };
  s.initAds = [](std::function<void()> onReady) {
    FBstatistics::Instance();  // the store starts with the ads
    Device::Ads().Initialize(std::move(onReady));
  };
  s.showBanner = [] { Device::Ads().ShowBanner(BannerPosition::Bottom, BannerType::Adaptive); };
  s.consentKnown = [] { return Device::Ads().ConsentWasSet(); };
  s.showConsent = [](std::function<void()> onClosed) {
    Device::Ads().ShowBuiltInConsentPopup(std::move(onClosed));
  };
}

}  // namespace qm

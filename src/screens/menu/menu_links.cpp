// Defaults of the menu's links, the page addresses and the start-up wiring.
#include "screens/menu/menu_links.h"

#include "audio/audio_manager.h"
#include "core/startup/game_manager.h"
#include "data/save_model.h"
#include "engine/log.h"
#include "engine/templates.h"
#include "game/config.h"
#include "pay/fb_statistics.h"
#include "pay/payment_ctrl_credit.h"
#include "pay/sdk_interface.h"
#include "pay/shop_manager.h"
#include "platform/device.h"
#include "screens/menu/gallery_ui.h"
#include "screens/menu/gold_ui.h"
#include "screens/menu/main_ui.h"
#include "screens/menu/menu_words.h"
#include "screens/menu/novice_guide_ui.h"
#include "ui/form_gallery.h"
#include "ui/ui_kinds.h"
#include "ui/ui_manager.h"

namespace qm {
namespace {

MenuLinks Defaults() {
  MenuLinks l;
  // Store purchases go through the store-purchase handler, which grants them (gold with its
  // screen, message and toast; or no more ads and the "isRemoveAds" key).
  l.buyCoins = [](int n) {
    if (FBstatistics* fb = FBstatistics::Instance()) fb->MakeBuyProduct(n);
  };
  l.buyRemoveAds = [] {
    if (FBstatistics* fb = FBstatistics::Instance()) fb->OnClickRemoveAds();
  };
  l.restorePurchases = [] {
    if (FBstatistics* fb = FBstatistics::Instance()) fb->Restore();
  };
  l.setMusicOn = [](bool on) {
    if (AudioManager* audio = AudioManager::Instance()) audio->SetMusicOn(on);
  };
  l.showHint = [](const std::string& text) { Device::Toast().Show(text, 2.0f, kToastGreen); };
  return l;
}

// The form gallery shows a screen with the game's data loaded, as a player would see it.
void EnsureGameData() {
  if (!Config::Instance().commonNode()) Config::Instance().Init();
  if (!SaveModel::player) SaveModel::DeSerialize();
}

void RegisterSamples() {
  auto sample = [](const char* name, std::function<void()> open) {
    FormGallery::RegisterSample(name, [open] {
      EnsureGameData();
      open();
      return true;
    });
  };
  sample("MainUI", [] { MainUI::Create(); });
  sample("SettingUI", [] { SettingUI::Create(); });
  sample("GoldNotEnoughUI", [] { GoldNotEnoughUI::Create(); });
  sample("GetGoldUI", [] { GetGoldUI::Create(50); });
  sample("GalleryUI", [] { GalleryUI::Create(); });
  sample("NoviceGuide", [] { NoviceGuideUI::Create(); });
  sample("IntroductionUI", [] { IntroductionUI::Create(); });
  sample("ConfirmDialogUI", [] {
    ConfirmDialogUI::Create()
        ->SetTitle(Device::Text(TextKey::PauseUI_Restart))
        .SetContent(MenuWord("RestartQuestion"));
  });
}

}  // namespace

MenuLinks& MenuLinks::Get() {
  static MenuLinks links = Defaults();
  return links;
}

void MenuLinks::Reset() {
  Get() = Defaults();
}

std::string MenuPages::Privacy() {
  return Device::DocumentUrl("privacy");
}
std::string MenuPages::Terms() {
  return Device::DocumentUrl("terms");
}
std::string MenuPages::Rating() {
  return RatingPage();
}
std::string MenuPages::ShareLink() {
  return ShareMail();
}

void MakePopUp(UIBase& form) {
  form.CurrentUIType().UIForms_Type = UIFormsType::PopUp;
  form.CurrentUIType().UIForms_ShowMode = UIFormsShowMode::PopUp;
}

void InstallMenuScreens() {
  RegisterUiKinds();
  RegisterPayComponents();  // the coin shop holds the web shop's buttons
  RegisterGuideSteps();
  RegisterMenuWords();
  RegisterSamples();
  UIManager::LobbyCreator() = [] { MainUI::Create(); };
  SaveModel::getGoldUI = [](int32_t value) { GetGoldUI::Create(value); };
  SaveModel::goldNotEnoughUI = [] { GoldNotEnoughUI::Create(); };
  // A paid web order closes the coin shop it was bought from.
  ShopManager::CloseGoldShop() = [] {
    if (auto shop = GoldNotEnoughUI::instance.lock(); shop && shop->root) shop->Close();
  };
  GameManager::Services& s = GameManager::services();
  s.showLobbyView = [] {
    if (UIManager* m = UIManager::GetInstance()) m->ShowLobbyView();
  };
  s.closeTopPopUp = [] { return UIManager::HasInstance() && UIManager::GetInstance()->PressTopPopUpClose(); };
}

}  // namespace qm

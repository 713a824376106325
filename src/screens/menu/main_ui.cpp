// Main menu and settings: buttons, texts from the word tables, the gold balance and the switches.
#include "screens/menu/main_ui.h"

#include "data/local_save.h"
#include "data/save_model.h"
#include "engine/log.h"
#include "pay/fb_statistics.h"
#include "platform/device.h"
#include "screens/menu/gallery_ui.h"
#include "screens/menu/gold_ui.h"
#include "screens/menu/menu_links.h"
#include "screens/menu/menu_words.h"
#include "screens/menu/novice_guide_ui.h"

namespace qm {

// ---- MainUI --------------------------------------------------------------------------------

std::shared_ptr<MainUI> MainUI::Create() {
  auto form = std::make_shared<MainUI>();
  form->Init();
  return form;
}

void MainUI::Init() {
  Redisplay();
}

bool MainUI::AdsRemoved() {
  return LocalSave::GetInt(FBstatistics::KEY_REMOVE_ADS) == 1;
}

void MainUI::Redisplay() {
  CreateAndAttachRoot("MainUI");
  Attach();
  Refresh();
}

void MainUI::Attach() {
  if (!root) return;
  AddBtnListener("SetBtn", [this] { OnClickSetting(); });
  AddBtnListener("ClearBtn", [this] { OnClickClear(); });
  AddBtnListener("PlayBtn", [this] { OnClickPlay(); });
  AddBtnListener("GalleryBtn", [this] { OnClickGallery(); });
  AddBtnListener("NoadBtn", [this] { OnClickNoAdBtn(); });
  AddBtnListener("HelpBtn", [this] { OnClickHelp(); });
  AddBtnListener("ShopBtn", [this] { OnClickShop(); });
  SetText("PlayBtn/Text", Device::Text(TextKey::MainUI_PlayBtn_id));
  SetText("NoadBtn/Text", Device::Text(TextKey::MainUI_NoadBtn_text));
  SetText("GalleryBtn/Text", Device::Text(TextKey::MainUI_GalleryBtn_text));
  SetText("HelpBtn/Text", Device::Text(TextKey::MainUI_HelpBtn_text));
  SetText("ShopBtn/Text", Device::Text(TextKey::MainUI_Shopbtn));
  SetActive("ClearBtn", false);
  goldText = FindAChild<eng::Text>("TopArea/Gold/Text");
  noAdBtn = FindAChild("NoadBtn");
}

void MainUI::Refresh() {
  if (goldText) goldText->text = std::to_string(SaveModel::GetPlayer().gold);
  if (noAdBtn) noAdBtn->SetActive(!AdsRemoved());
}

// Gold and the removal of ads can be bought while the menu shows: both show at once.
void MainUI::Update() {
  bool goldChanged =
      goldText && SaveModel::player && goldText->text != std::to_string(SaveModel::player->gold);
  bool noAdsChanged = noAdBtn && noAdBtn->ActiveSelf() == AdsRemoved();
  if (goldChanged || noAdsChanged) Refresh();
}

void MainUI::OnDestroyRoot() {
  goldText = nullptr;
  noAdBtn = nullptr;
  UIBase::OnDestroyRoot();
}

void MainUI::OnClickSetting() {
  SettingUI::Create();
}

void MainUI::OnClickClear() {
  SaveModel::CreateSave();
  Refresh();
}

void MainUI::OnClickPlay() {
  if (SaveModel::GetPlayer().guide) {
    if (MenuLinks::Get().openLevel)
      MenuLinks::Get().openLevel();
    else
      eng::Log::Warning("main menu: no level-play form to open");
  } else {
    NoviceGuideUI::Create();
  }
}

void MainUI::OnClickGallery() {
  GalleryUI::Create();
}

void MainUI::OnClickNoAdBtn() {
  if (MenuLinks::Get().buyRemoveAds) MenuLinks::Get().buyRemoveAds();
}

void MainUI::OnClickHelp() {
  IntroductionUI::Create();
}

void MainUI::OnClickShop() {
  GoldNotEnoughUI::Create();
}

// ---- SettingUI -----------------------------------------------------------------------------

std::shared_ptr<SettingUI> SettingUI::Create() {
  auto form = std::make_shared<SettingUI>();
  form->Init();
  return form;
}

void SettingUI::Init() {
  MakePopUp(*this);
  Redisplay();
}

void SettingUI::Redisplay() {
  CreateAndAttachRoot("SettingUI");
  Attach();
  Refresh();
}

void SettingUI::Attach() {
  if (!root) return;
  AddBtnListener("CloseBtn", [this] { Close(); });
  AddBtnListener("Sound/SwitchBtn", [this] { OnClickSoundBtn(); });
  AddBtnListener("Music/SwitchBtn", [this] { OnClickMusicBtn(); });
  AddBtnListener("Notify/SwitchBtn", [this] { OnClickNotifyBtn(); });
  AddBtnListener("PrivacyBtn", [this] { OnClickPrivacyBtn(); });
  AddBtnListener("TermsBtn", [this] { OnClickTermsBtn(); });
  AddBtnListener("ScoreBtn", [this] { OnClickScoreBtn(); });
  AddBtnListener("ShareBtn", [this] { OnClickShareBtn(); });
  SetText("TitleText", Device::Text(TextKey::SettingUI_TitleText));
  SetText("PrivacyBtn/Text", Device::Text(TextKey::SettingUI_Privacy));
  SetText("TermsBtn/Text", Device::Text(TextKey::SettingUI_Terms));
  SetText("ScoreBtn/Text", Device::Text(TextKey::SettingUI_rates));
  SetText("ShareBtn/Text", Device::Text(TextKey::SetiingUI_Share));
  // Sound and Music keep the switches' own English names; the other languages take theirs from
  // the word tables.
  bool english = Device::Localization().Current() == Language::en;
  SetText("Sound/Text", english ? "Sound" : Device::Text(TextKey::PauseUI_SoundText));
  SetText("Music/Text", english ? "Music" : Device::Text(TextKey::PauseUI_MusicText));
  SetText("Notify/Text", MenuWord("SettingNotify"));
}

void SettingUI::Refresh() {
  RefreshMusicSwitch();
  RefreshNotifySwitch();
  RefreshSoundSwitch();
}

void SettingUI::ShowSwitch(const std::string& row, bool on) {
  SetActive(row + "/SwitchBtn/OnImage", on);
  SetActive(row + "/SwitchBtn/OffImage", !on);
}

void SettingUI::RefreshSoundSwitch() {
  ShowSwitch("Sound", SaveModel::SoundSwith());
}
void SettingUI::RefreshMusicSwitch() {
  ShowSwitch("Music", SaveModel::MusicSwith());
}
void SettingUI::RefreshNotifySwitch() {
  ShowSwitch("Notify", SaveModel::NotifySwitch());
}

void SettingUI::OnClickSoundBtn() {
  SaveModel::SoundSwith(!SaveModel::SoundSwith());
  RefreshSoundSwitch();
}

void SettingUI::OnClickMusicBtn() {
  bool on = !SaveModel::MusicSwith();
  SaveModel::MusicSwith(on);
  if (MenuLinks::Get().setMusicOn) MenuLinks::Get().setMusicOn(on);
  RefreshMusicSwitch();
}

void SettingUI::OnClickNotifyBtn() {
  SaveModel::NotifySwitch(!SaveModel::NotifySwitch());
  RefreshNotifySwitch();
}

void SettingUI::OnClickPrivacyBtn() {
  Device::OpenLink(MenuPages::Privacy());
}
void SettingUI::OnClickTermsBtn() {
  Device::OpenLink(MenuPages::Terms());
}
void SettingUI::OnClickScoreBtn() {
  Device::OpenLink(MenuPages::Rating());
}
void SettingUI::OnClickShareBtn() {
  Device::OpenLink(MenuPages::ShareLink());
}

}  // namespace qm

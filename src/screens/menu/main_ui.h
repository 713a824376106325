// The main menu (the lobby form) and the settings pop-up.
#pragma once

#include <memory>

#include "engine/components.h"
#include "ui/ui_base.h"

namespace qm {

class MainUI : public UIBase {
 public:
  static std::shared_ptr<MainUI> Create();
  std::string GetTypeName() const override { return "MainUI"; }

  eng::Text* goldText = nullptr;  // "TopArea/Gold/Text"
  eng::Node* noAdBtn = nullptr;   // "NoadBtn": shown until the removal of ads is owned

  void Init();
  void Redisplay() override;
  void Attach();
  void Refresh();
  // Gold that arrives while the menu shows (a coin pack bought from its shop, a web order) and
  // the removal of ads bought from it show at once rather than at the next redisplay.
  void Update() override;
  static bool AdsRemoved();
  void OnDestroyRoot() override;

  void OnClickSetting();
  void OnClickClear();
  void OnClickPlay();
  void OnClickGallery();
  void OnClickNoAdBtn();
  void OnClickHelp();
  void OnClickShop();
};

class SettingUI : public UIBase {
 public:
  static std::shared_ptr<SettingUI> Create();
  std::string GetTypeName() const override { return "SettingUI"; }

  void Init();
  void Redisplay() override;
  void Attach();
  void Refresh();
  void RefreshSoundSwitch();
  void RefreshMusicSwitch();
  void RefreshNotifySwitch();

  void OnClickSoundBtn();
  void OnClickMusicBtn();
  void OnClickNotifyBtn();
  void OnClickPrivacyBtn();
  void OnClickTermsBtn();
  void OnClickScoreBtn();
  void OnClickShareBtn();

 private:
  void ShowSwitch(const std::string& row, bool on);
};

}  // namespace qm

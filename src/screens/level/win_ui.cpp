// The win pop-up.
#include "screens/level/win_ui.h"

#include "core/json_extention.h"
#include "core/message_center.h"
#include "core/startup/game_manager.h"
#include "data/save_model.h"
#include "game/config.h"
#include "game/outcome.h"
#include "platform/device.h"
#include "screens/level/game_ui.h"
#include "screens/level/level_links.h"
#include "screens/level/level_words.h"
#include "screens/level/surprise_reward_ui.h"

namespace qm {

std::shared_ptr<WinUI> WinUI::Create(int32_t star, int32_t time) {
  auto form = std::make_shared<WinUI>();
  form->Init(star, time);
  return form;
}

void WinUI::Init(int32_t star, int32_t time) {
  CurrentUIType().UIForms_Type = UIFormsType::PopUp;
  CurrentUIType().UIForms_ShowMode = UIFormsShowMode::PopUp;
  starValue = star;
  timeValue = time;
  Build();
}

void WinUI::Build() {
  if (!CreateAndAttachRoot("WinUI") || !root) return;
  Attach();
}

void WinUI::Attach() {
  if (auto& play = GameManager::services().playSingle) play("Sound/win");
  level = SaveModel::GetPlayer().level - 1;
  WinGold g = ComputeWinGold(starValue, timeValue);
  starAddGoldValue = g.star;
  timeAddGoldValue = g.time;
  totalAddGoldValue = g.total;
  // The level paid this gold when it was won; the level screen's gold counter counts up to it
  // under the pop-up.
  MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::REFRESH_RES,
                             static_cast<int>(totalAddGoldValue));
  AddBtnListener("ReStartBtn", [this] { OnClickReStartBtn(); });
  AddBtnListener("AdBtn", [this] { OnClickAdBtn(); });
  AddBtnListener("EvaluateBtn", [this] { OnClickEvaluateBtn(); });
  AddBtnListener("ShareBtn", [this] { OnClickShareBtn(); });
  SetText("TitleText", LevelWord("YOU WIN\xEF\xBC\x81", "LevelWinTitle"));
  SetText("CheckPointText", Device::Text(TextKey::WinUI_LevelText) + " " + std::to_string(level));
  SetText("StarBg/StarValue", std::to_string(starValue));
  SetText("StarBg/GoldValue", "+" + std::to_string(starAddGoldValue));
  SetText("TimeBg/TimeValue", std::to_string(timeValue) + "s");
  SetText("TimeBg/GoldValue", "+" + std::to_string(timeAddGoldValue));
  SetText("AdBtn/Text", std::to_string(totalAddGoldValue));
  SetText("ReStartBtn/Text", Device::Text(TextKey::WinUI_Next));
  ShowLuckyRewards();
}

void WinUI::ShowLuckyRewards() {
  int32_t need = JsonExtention::GetInt(Config::Instance().commonNode(), "luckyRewardsGameNum");
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  if (gm->gameNum >= need) {
    gm->gameNum = 0;
    SurpriseRewardUI::Create();
  }
}

void WinUI::OnClickReStartBtn() {
  if (level % 2 == 0) Device::Ads().ShowInterstitial();
  Close();
  GameUI::Create();
}

void WinUI::OnClickAdBtn() {
  std::weak_ptr<UIBase> weak = weak_from_this();
  int32_t gold = totalAddGoldValue;
  Device::Ads().ShowRewardedVideo([weak, gold](bool) {
    auto f = weak.lock();
    if (!f || !f->root) return;
    SaveModel::AddGold(gold, true);
    MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::REFRESH_RES, static_cast<int>(gold));
    f->SetActive("AdBtn", false);
  });
}

void WinUI::OnClickEvaluateBtn() {
  if (LevelLinks::Get().evaluate) LevelLinks::Get().evaluate();
}

void WinUI::OnClickShareBtn() {
  if (LevelLinks::Get().share) LevelLinks::Get().share();
}

}  // namespace qm

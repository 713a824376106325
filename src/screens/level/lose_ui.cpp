// The lose pop-up.
#include "screens/level/lose_ui.h"

#include "core/message_center.h"
#include "data/save_model.h"
#include "engine/log.h"
#include "platform/device.h"
#include "screens/level/game_ui.h"
#include "screens/level/level_links.h"
#include "screens/level/level_words.h"

namespace qm {

std::shared_ptr<LoseUI> LoseUI::Create() {
  auto form = std::make_shared<LoseUI>();
  form->CurrentUIType().UIForms_Type = UIFormsType::PopUp;
  form->CurrentUIType().UIForms_ShowMode = UIFormsShowMode::PopUp;
  form->Build();
  return form;
}

void LoseUI::Build() {
  if (!CreateAndAttachRoot("LoseUI") || !root) return;
  Attach();
}

void LoseUI::Attach() {
  AddBtnListener("ReStartBtn", [this] { OnClickReStartBtn(); });
  AddBtnListener("AdBtn", [this] { OnClickAdBtn(); });
  AddBtnListener("EvaluateBtn", [this] { OnClickEvaluateBtn(); });
  AddBtnListener("ShareBtn", [this] { OnClickShareBtn(); });
  AddBtnListener("NoAdBtn", [this] { OnClickNoAdBtn(); });
  SetText("AdBtn/Text", std::to_string(addGoldValue));
  SetText("ReStartBtn/Text", Device::Text(TextKey::LoseUI_Restart));
  SetText("TitleText", LevelWord("YOU LOSE!", "LevelLoseTitle"));
  SetText("CheckPointText",
          Device::Text(TextKey::LoseUI_LevelText) + " " + std::to_string(SaveModel::GetPlayer().level));
  SetText("TimeOutText", Device::Text(TextKey::LoseUI_TimeOutText));
}

void LoseUI::OnClickReStartBtn() {
  Close();
  GameUI::Create();
}

void LoseUI::OnClickAdBtn() {
  std::weak_ptr<UIBase> weak = weak_from_this();
  int32_t gold = addGoldValue;
  Device::Ads().ShowRewardedVideo([weak, gold](bool) {
    auto f = weak.lock();
    if (!f || !f->root) return;
    SaveModel::AddGold(gold, true);
    MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::REFRESH_RES, gold);
    f->SetActive("AdBtn", false);
  });
}

void LoseUI::OnClickNoAdBtn() {
  Device::Say("ServiceUnavailable");
}

void LoseUI::OnClickEvaluateBtn() {
  if (LevelLinks::Get().evaluate)
    LevelLinks::Get().evaluate();
  else
    eng::Log::Info("store rating asked for");
}

void LoseUI::OnClickShareBtn() {
  if (LevelLinks::Get().share)
    LevelLinks::Get().share();
  else
    eng::Log::Info("share asked for");
}

}  // namespace qm

// The lucky reward pop-up.
#include "screens/level/surprise_reward_ui.h"

#include "core/message_center.h"
#include "data/save_model.h"
#include "engine/log.h"
#include "engine/random.h"
#include "game/outcome.h"
#include "platform/device.h"

namespace qm {

std::shared_ptr<SurpriseRewardUI> SurpriseRewardUI::Create() {
  auto form = std::make_shared<SurpriseRewardUI>();
  form->Init();
  return form;
}

void SurpriseRewardUI::Init() {
  CurrentUIType().UIForms_Type = UIFormsType::PopUp;
  CurrentUIType().UIForms_ShowMode = UIFormsShowMode::PopUp;
  Build();
}

void SurpriseRewardUI::Build() {
  if (!CreateAndAttachRoot("SurpriseRewardUI") || !root) return;
  Attach();
}

void SurpriseRewardUI::Attach() {
  SetText("Top/TitleText", Device::Text(TextKey::LuckyReward_Title));
  SetText("HintText", Device::Text(TextKey::LuckyReward_Hint));
  luckyRewards = Config::Instance().GetLuckyRewards();
  for (const char* gift : {"Gift1", "Gift2", "Gift3"}) AddBtnListener(gift, [this] { onClickBtnGift(); });
}

void SurpriseRewardUI::onClickBtnGift() {
  std::optional<LuckyReward> prize = DrawLuckyReward(luckyRewards, eng::Random::Shared());
  if (!prize) {
    eng::Log::Warning("lucky reward table has no weights; nothing granted");
    return;
  }
  SaveModel::AddGold(prize->gold, true);
  MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::REFRESH_RES, static_cast<int>(prize->gold));
  Close();
}

}  // namespace qm

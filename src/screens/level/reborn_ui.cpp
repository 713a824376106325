// The revive pop-up.
#include "screens/level/reborn_ui.h"

#include "game/game_model.h"
#include "platform/device.h"
#include "screens/level/text_timer.h"
#include "ui/view_utils.h"

namespace qm {

std::shared_ptr<RebornUI> RebornUI::Create(CallBack cb) {
  auto form = std::make_shared<RebornUI>();
  form->Init(std::move(cb));
  return form;
}

void RebornUI::Init(CallBack cb) {
  CurrentUIType().UIForms_Type = UIFormsType::PopUp;
  CurrentUIType().UIForms_ShowMode = UIFormsShowMode::PopUp;
  callBack = std::move(cb);
  Build();
}

void RebornUI::Build() {
  if (!CreateAndAttachRoot("RebornUI") || !root) return;
  Attach();
}

void RebornUI::Attach() {
  SetText("top/TitleText", Device::Text(TextKey::RebornUI_Title));
  SetText("HintText", Device::Text(TextKey::RebornUI_Hint));
  SetText("CloseBtn/Text", Device::Text(TextKey::RebortUI_Close));
  SetText("AdRebornBtn/Text", Device::Text(TextKey::RebortUI_Ad));
  AddBtnListener("AdRebornBtn", [this] { OnClickAdBtn(); });
  AddBtnListener("CloseBtn", [this] { OnClickCloseBtn(); });
  heart = FindAChild<eng::Image>("Heart/Image");
  textTimer = ObjectExtentions::AddComponent<TextTimer>(root);
  textTimer->setCallback([this] { OnClickCloseBtn(); });
  textTimer->setUpdataCallback([this] { RefteshHeart(); });
  textTimer->startTimingBySeconds(totalTime);
  RefteshHeart();
}

void RebornUI::RefteshHeart() {
  if (heart && textTimer && totalTime > 0)
    heart->fillAmount = textTimer->getTime() / 10000.0f / static_cast<float>(totalTime);
}

void RebornUI::OnClickAdBtn() {
  if (answered_) return;
  // The offer waits while its video plays: a player who watches it must not lose the level to
  // the countdown meanwhile.
  if (textTimer) textTimer->stopTiming();
  std::weak_ptr<UIBase> weak = weak_from_this();
  Device::Ads().ShowRewardedVideo([weak](bool) {
    if (auto f = weak.lock()) static_cast<RebornUI*>(f.get())->Answer(GameModel::BACK_GAME_ADDTIME);
  });
}

void RebornUI::OnClickCloseBtn() {
  Answer(GameModel::BACK_GAME_FAIL);
}

void RebornUI::Answer(const char* answer) {
  // One answer per offer: a video finishing after the countdown ran out changes nothing.
  if (answered_) return;
  answered_ = true;
  CallBack cb = callBack;
  Close();
  if (cb) cb(answer);
}

}  // namespace qm

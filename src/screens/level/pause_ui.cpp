// The pause pop-up.
#include "screens/level/pause_ui.h"

#include "data/save_model.h"
#include "game/game_model.h"
#include "platform/device.h"
#include "screens/level/level_links.h"
#include "ui/view_utils.h"

namespace qm {

std::shared_ptr<PauseUI> PauseUI::Create(CallBack cb) {
  auto form = std::make_shared<PauseUI>();
  form->Init(std::move(cb));
  return form;
}

void PauseUI::Init(CallBack cb) {
  CurrentUIType().UIForms_Type = UIFormsType::PopUp;
  CurrentUIType().UIForms_ShowMode = UIFormsShowMode::PopUp;
  callBack = std::move(cb);
  Build();
}

void PauseUI::Build() {
  if (!CreateAndAttachRoot("PauseUI") || !root) return;
  Attach();
  Refresh();
}

void PauseUI::Refresh() {
  RefreshMusicSwitch();
  RefreshSoundSwitch();
}

void PauseUI::Attach() {
  SetText("TitleText", Device::Text(TextKey::PauseUI_TitleText));
  SetText("Sound/Text", Device::Text(TextKey::PauseUI_SoundText));
  SetText("Music/Text", Device::Text(TextKey::PauseUI_MusicText));
  SetText("ContinueBtn/Text", Device::Text(TextKey::PauseUI_Continue));
  SetText("HomeBtn/Text", Device::Text(TextKey::PauseUI_Home));
  SetText("ReStarBtn/Text", Device::Text(TextKey::PauseUI_Restart));
  AddBtnListener("ContinueBtn", [this] { Answer(GameModel::BACK_GAME_CONTIUE); });
  AddBtnListener("HomeBtn", [this] { Answer(GameModel::BACK_GAME_CLOSE); });
  AddBtnListener("ReStarBtn", [this] { Answer(GameModel::BACK_GAME_RESTART); });
  AddBtnListener("Sound/SwitchBtn", [this] {
    SaveModel::SoundSwith(!SaveModel::SoundSwith());
    if (LevelLinks::Get().setSoundOn) LevelLinks::Get().setSoundOn(SaveModel::SoundSwith());
    RefreshSoundSwitch();
  });
  AddBtnListener("Music/SwitchBtn", [this] {
    SaveModel::MusicSwith(!SaveModel::MusicSwith());
    if (LevelLinks::Get().setMusicOn) LevelLinks::Get().setMusicOn(SaveModel::MusicSwith());
    RefreshMusicSwitch();
  });
}

void PauseUI::Answer(const char* answer) {
  CallBack cb = callBack;  // the form may be gone once it is closed
  Close();
  if (cb) cb(answer);
}

void PauseUI::RefreshSoundSwitch() {
  bool on = SaveModel::SoundSwith();
  SetActive("Sound/SwitchBtn/OnImage", on);
  SetActive("Sound/SwitchBtn/OffImage", !on);
}

void PauseUI::RefreshMusicSwitch() {
  bool on = SaveModel::MusicSwith();
  SetActive("Music/SwitchBtn/OnImage", on);
  SetActive("Music/SwitchBtn/OffImage", !on);
}

}  // namespace qm

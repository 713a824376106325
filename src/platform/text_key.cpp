// Names of the word identifiers, in number order.
#include "platform/text_key.h"

namespace qm {

namespace {
constexpr std::array<std::string_view, kTextKeyCount> kNames = {
    "MainUI_PlayBtn_id",
    "MainUI_NoadBtn_text",
    "MainUI_GalleryBtn_text",
    "MainUI_HelpBtn_text",
    "SettingUI_TitleText",
    "SettingUI_Privacy",
    "SettingUI_Terms",
    "SettingUI_rates",
    "SetiingUI_Share",
    "PauseUI_TitleText",
    "PauseUI_SoundText",
    "PauseUI_MusicText",
    "PauseUI_Continue",
    "PauseUI_Home",
    "PauseUI_Restart",
    "RebornUI_Title",
    "RebornUI_Hint",
    "RebortUI_Ad",
    "RebortUI_Close",
    "GoldNotEnoughUI_Title",
    "GoldNotEnoughUI_Hint",
    "LoseUI_LevelText",
    "LoseUI_TimeOutText",
    "LoseUI_Restart",
    "WinUI_LevelText",
    "WinUI_Next",
    "GalleryUI_Title",
    "GalleryUI_Hint",
    "LuckyReward_Title",
    "LuckyReward_Hint",
    "GuideUI_Title",
    "GuideUI_ErrTipLabel",
    "GuideUI_TipLabel",
    "IntroductionUI_Title",
    "IntroductionUI_PropHint1",
    "IntroductionUI_PropHint2",
    "IntroductionUI_PropHint3",
    "Loading_UI",
    "MainUI_Shopbtn",
};
}  // namespace

std::string_view TextKeyName(TextKey key) {
  int i = static_cast<int>(key);
  if (i < 0 || i >= kTextKeyCount) return {};
  return kNames[static_cast<size_t>(i)];
}

std::optional<TextKey> TextKeyFromName(std::string_view name) {
  for (int i = 0; i < kTextKeyCount; ++i)
    if (kNames[static_cast<size_t>(i)] == name) return static_cast<TextKey>(i);
  return std::nullopt;
}

const std::array<TextKey, kTextKeyCount>& AllTextKeys() {
  static const std::array<TextKey, kTextKeyCount> keys = [] {
    std::array<TextKey, kTextKeyCount> a{};
    for (int i = 0; i < kTextKeyCount; ++i) a[static_cast<size_t>(i)] = static_cast<TextKey>(i);
    return a;
  }();
  return keys;
}

}  // namespace qm

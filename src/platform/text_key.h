// The word identifiers of every localised text; the number of each is fixed (data files and
// view templates name them by their identifier).
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace qm {

enum class TextKey : int {
  MainUI_PlayBtn_id = 0,
  MainUI_NoadBtn_text = 1,
  MainUI_GalleryBtn_text = 2,
  MainUI_HelpBtn_text = 3,
  SettingUI_TitleText = 4,
  SettingUI_Privacy = 5,
  SettingUI_Terms = 6,
  SettingUI_rates = 7,
  SetiingUI_Share = 8,
  PauseUI_TitleText = 9,
  PauseUI_SoundText = 10,
  PauseUI_MusicText = 11,
  PauseUI_Continue = 12,
  PauseUI_Home = 13,
  PauseUI_Restart = 14,
  RebornUI_Title = 15,
  RebornUI_Hint = 16,
  RebortUI_Ad = 17,
  RebortUI_Close = 18,
  GoldNotEnoughUI_Title = 19,
  GoldNotEnoughUI_Hint = 20,
  LoseUI_LevelText = 21,
  LoseUI_TimeOutText = 22,
  LoseUI_Restart = 23,
  WinUI_LevelText = 24,
  WinUI_Next = 25,
  GalleryUI_Title = 26,
  GalleryUI_Hint = 27,
  LuckyReward_Title = 28,
  LuckyReward_Hint = 29,
  GuideUI_Title = 30,
  GuideUI_ErrTipLabel = 31,
  GuideUI_TipLabel = 32,
  IntroductionUI_Title = 33,
  IntroductionUI_PropHint1 = 34,
  IntroductionUI_PropHint2 = 35,
  IntroductionUI_PropHint3 = 36,
  Loading_UI = 37,
  MainUI_Shopbtn = 38,
};

// The loading screen names the same table WordIDs.
using WordIDs = TextKey;

inline constexpr int kTextKeyCount = 39;

// The identifier as written in the word tables ("MainUI_PlayBtn_id"); "" for a number out of range.
std::string_view TextKeyName(TextKey key);
std::optional<TextKey> TextKeyFromName(std::string_view name);
// Every identifier in number order.
const std::array<TextKey, kTextKeyCount>& AllTextKeys();

}  // namespace qm

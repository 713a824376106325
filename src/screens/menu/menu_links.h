// What the menu screens reach beyond themselves: the level-play form, the store-purchase handler,
// the music and the short hint pop-up. Start-up plugs the real ones in; each has a working
// default so the menus stand on their own (and tests can watch what was asked).
#pragma once

#include <functional>
#include <string>

namespace qm {

class UIBase;
// The descriptor of the menu's dialogs: the pop-up layer and stack, other fields at their defaults.
void MakePopUp(UIBase& form);

struct MenuLinks {
  // Opens the level-play form; unset, the request is logged.
  std::function<void()> openLevel;
  // Buys coin pack n (1..5) and pays its coins on success; default: the store service directly.
  std::function<void(int product)> buyCoins;
  // Buys the removal of advertisements; default: the store service directly.
  std::function<void()> buyRemoveAds;
  std::function<void()> restorePurchases;
  // Mutes or unmutes the running background music.
  std::function<void(bool on)> setMusicOn;
  // A short-lived hint over the screen; default: a toast.
  std::function<void(const std::string& text)> showHint;

  static MenuLinks& Get();
  // Back to the defaults (tests).
  static void Reset();
};

// The pages of the settings screen: the privacy policy and the terms of use are documents that
// ship with the game (opened from the disk, in the player's language); the rating page is a
// build setting, empty when this build has none.
struct MenuPages {
  static std::string Privacy();
  static std::string Terms();
  static std::string Rating();
  // A mailto: address that shares the game (with the rating page when there is one).
  static std::string ShareLink();
};

// Registers the menu's template components, hands the main menu to the form manager as its
// lobby and to the application root's start-up, and the gold screens to the player record.
// Safe to call more than once.
void InstallMenuScreens();

}  // namespace qm

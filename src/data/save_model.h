// The owner of the one live player record: loading, reconciling with the configuration, saving
// after every change, and the gold, switch, level and board-snapshot operations.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "data/save.h"
#include "game/game_model.h"

namespace qm {

class SaveModel {
 public:
  // The live record; null until start-up loading or CreateSave. Other code changes its fields
  // directly and then calls ForceStorageSave.
  static std::unique_ptr<Save> player;

  // Screens the gold operations open, set by the UI: the gold-gain screen with the amount, and
  // the gold-shortage screen. Unset, the request is only logged.
  static std::function<void(int32_t value)> getGoldUI;
  static std::function<void()> goldNotEnoughUI;

  // The record; when none is loaded yet, the stored one is loaded first (DeSerialize), so no
  // operation ever writes a fresh record over a stored one.
  static Save& GetPlayer();
  static void CreateSave();
  // Start-up loading from "USER_SAVE". A value that is not text, a text that is not a record,
  // or one with fields of the wrong type, is first kept under "USER_SAVE_BAD_<unix seconds>"
  // so no progress is lost. With a record already loaded it only reconciles (CheckSave).
  static void DeSerialize();
  static void CheckSave();
  static void ForceStorageSave();
  // ForceStorageSave, then waits until the store's file holds it. For the moments that move
  // the player on (a level won, gold credited, a theme gained, a revive taken): a crash right
  // after loses none of it. The saves after every match are only handed to the store's writer
  // and cost the frame no disk time.
  static void SaveAndWait();

  static void AddGold(int32_t value, bool showAnime);
  static void UseGold(int32_t value);
  static bool CheckGold(int32_t value, bool needTip);

  static bool SoundSwith();
  static void SoundSwith(bool on);
  static bool MusicSwith();
  static void MusicSwith(bool on);
  // Writing does not save: the change reaches the store with the next save of any other kind.
  static bool NotifySwitch();
  static void NotifySwitch(bool on);

  static void LevelUp();
  // Snapshot of the board (rim included, row-major). bombSeconds is what the bomb's countdown
  // shows; it is stored rounded down when the grid holds the bomb. It has no default: a live
  // bomb saved as 0 would restart at its full countdown on resume. A null grid only empties
  // the list.
  static void ResetItemList(const ItemList* itemList, float bombSeconds);
  static void ResetItemList(const ItemList& itemList, float bombSeconds) {
    ResetItemList(&itemList, bombSeconds);
  }
  static void ClearCurrentLevel();
  static bool IsGalleryUnlock(int32_t galleryId);
  static void RemoveAD();

  // A fresh identity: 32 lower-case hexadecimal digits from a random 128-bit source.
  static std::string GenerateUUID();
  // Drops the record and the UI hooks (tests).
  static void Reset();

  static constexpr const char* KEY_BAD_SAVE_PREFIX = "USER_SAVE_BAD_";

 private:
  static std::string FreeBadKey();
  static void KeepBadText(const std::string& text);
  static void KeepBadValue();
};

}  // namespace qm

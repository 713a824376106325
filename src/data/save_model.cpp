// The player record's owner: start-up loading with bad-text rescue, reconciliation with the
// configured themes, and the operations that change the record and save it at once.
#include "data/save_model.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "core/json_extention.h"
#include "data/gallery_model.h"
#include "data/local_save.h"
#include "engine/log.h"
#include "engine/time.h"
#include "game/config.h"

namespace qm {

std::unique_ptr<Save> SaveModel::player;
std::function<void(int32_t)> SaveModel::getGoldUI;
std::function<void()> SaveModel::goldNotEnoughUI;

namespace {

bool Contains(const std::vector<int32_t>& list, int32_t id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

int32_t ClampGold(int64_t gold) {
  return static_cast<int32_t>(std::clamp<int64_t>(gold, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

Save& SaveModel::GetPlayer() {
  // Any operation may come first (a click sound before the game scene): load what is stored
  // rather than make a fresh record over it.
  if (!player) DeSerialize();
  return *player;
}

void SaveModel::CreateSave() {
  player = std::make_unique<Save>();
  player->name = GenerateUUID();
  CheckSave();
}

std::string SaveModel::FreeBadKey() {
  std::string base = std::string(KEY_BAD_SAVE_PREFIX) + std::to_string(eng::WallClock::NowUnixSeconds());
  std::string key = base;
  for (int n = 1; LocalSave::HasKey(key); ++n) key = base + "_" + std::to_string(n);
  return key;
}

void SaveModel::KeepBadText(const std::string& text) {
  std::string key = FreeBadKey();
  LocalSave::SaveString(text, key);  // flushed before anything overwrites the record
  eng::Log::Error("Player record kept aside as " + key);
}

void SaveModel::KeepBadValue() {
  std::string key = FreeBadKey();
  LocalSave::CopyKey(LocalSave::KEY_LOCAL_SAVE_USER, key);  // flushed, like KeepBadText
  eng::Log::Error("Player record kept aside as " + key);
}

void SaveModel::DeSerialize() {
  // Loaded early by an operation that came first: only reconcile with the configuration, which
  // may have been loaded since. Reading the store again would drop unsaved changes.
  if (player) {
    CheckSave();
    return;
  }
  if (LocalSave::HasKey(LocalSave::KEY_LOCAL_SAVE_USER) && !LocalSave::UserIsText()) {
    eng::Log::Error("Player record is not text; starting a new one");
    KeepBadValue();
    CreateSave();
    return;
  }
  std::string text = LocalSave::LoadUser();
  if (text.empty()) {
    CreateSave();
    ForceStorageSave();
    return;
  }
  SaveReadResult read = FromJson(text);
  if (!read.isRecord) {
    eng::Log::Error("Player record is not readable; starting a new one");
    KeepBadText(text);
    CreateSave();
    return;
  }
  if (!read.problems.empty()) {
    for (const std::string& p : read.problems) eng::Log::Warning("Player record: " + p);
    KeepBadText(text);
  }
  player = std::make_unique<Save>(std::move(read.save));
  CheckSave();
}

void SaveModel::CheckSave() {
  if (!player) {
    DeSerialize();  // loads or makes the record and comes back here
    return;
  }
  const JsonNode* common = Config::Instance().commonNode();
  const JsonNode* defaults = JsonExtention::GetNode(common, "defaultGallery");
  int32_t minCount = JsonExtention::GetInt(common, "minGalleryCount");
  std::vector<int32_t> ids;
  if (defaults)
    ids = JsonExtention::ToList<int32_t>(defaults);
  else
    eng::Log::Warning("The configuration names no default themes (defaultGallery)");
  Save& p = *player;
  for (int32_t id : ids) {
    if (!Contains(p.galleryIds, id)) p.galleryIds.push_back(id);
    if (static_cast<int64_t>(p.currentGalleryIds.size()) < minCount && !Contains(p.currentGalleryIds, id))
      p.currentGalleryIds.push_back(id);
  }
  GalleryModel::Rebuild();
  ForceStorageSave();
}

void SaveModel::ForceStorageSave() {
  if (!player) {
    eng::Log::Warning("No player record to save");
    return;
  }
  LocalSave::SaveUser(ToJson(*player));
}

void SaveModel::SaveAndWait() {
  ForceStorageSave();
  LocalSave::FlushAndWait();
}

void SaveModel::AddGold(int32_t value, bool showAnime) {
  Save& p = GetPlayer();
  p.gold = ClampGold(static_cast<int64_t>(p.gold) + value);
  if (showAnime) {
    if (getGoldUI)
      getGoldUI(value);
    else
      eng::Log::Info("Gold-gain screen not available");
  }
  SaveAndWait();
}

void SaveModel::UseGold(int32_t value) {
  Save& p = GetPlayer();
  int64_t left = static_cast<int64_t>(p.gold) - value;
  if (left < 0) eng::Log::Warning("Spent more gold than the player has; balance set to 0");
  p.gold = ClampGold(left);
  ForceStorageSave();
}

bool SaveModel::CheckGold(int32_t value, bool needTip) {
  if (GetPlayer().gold >= value) return true;
  if (needTip) {
    if (goldNotEnoughUI)
      goldNotEnoughUI();
    else
      eng::Log::Info("Gold-shortage screen not available");
  }
  return false;
}

bool SaveModel::SoundSwith() {
  return GetPlayer().soundSwitch;
}
void SaveModel::SoundSwith(bool on) {
  GetPlayer().soundSwitch = on;
  ForceStorageSave();
}
bool SaveModel::MusicSwith() {
  return GetPlayer().musicSwitch;
}
void SaveModel::MusicSwith(bool on) {
  GetPlayer().musicSwitch = on;
  ForceStorageSave();
}
bool SaveModel::NotifySwitch() {
  return GetPlayer().notifySwitch;
}
void SaveModel::NotifySwitch(bool on) {
  GetPlayer().notifySwitch = on;
}

void SaveModel::LevelUp() {
  Save& p = GetPlayer();
  if (p.level < std::numeric_limits<int32_t>::max()) ++p.level;
  SaveAndWait();
}

void SaveModel::ResetItemList(const ItemList* itemList, float bombSeconds) {
  CurrentLevel& c = GetPlayer().currentLevel;
  c.itemTypeList.clear();
  // A bomb matched away must not leave its old index behind: a resumed board would turn
  // whatever tile slid into that cell into a bomb.
  c.bobmPos = -1;
  if (itemList) {
    for (const auto& row : *itemList) {
      for (const Item& cell : row) {
        c.itemTypeList.push_back(cell.hasItem ? cell.itemType : -1);
        if (cell.hasItem && cell.isBomb) {
          c.bobmPos = static_cast<int32_t>(c.itemTypeList.size() - 1);
          float s = std::isfinite(bombSeconds) ? std::clamp(bombSeconds, 0.0f, 1e9f) : 0.0f;
          c.bobmTime = static_cast<int32_t>(std::floor(s));
        }
      }
    }
  }
  ForceStorageSave();
}

void SaveModel::ClearCurrentLevel() {
  GetPlayer().currentLevel = CurrentLevel();
  ForceStorageSave();
}

bool SaveModel::IsGalleryUnlock(int32_t galleryId) {
  return Contains(GetPlayer().galleryIds, galleryId);
}

void SaveModel::RemoveAD() {
  GetPlayer().removeAD = true;
  ForceStorageSave();
}

std::string SaveModel::GenerateUUID() {
  std::random_device device;
  uint8_t bytes[16];
  for (int i = 0; i < 16; i += 4) {
    uint32_t r = device();
    for (int k = 0; k < 4; ++k) bytes[i + k] = static_cast<uint8_t>(r >> (8 * k));
  }
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

void SaveModel::Reset() {
  player.reset();
  getGoldUI = nullptr;
  goldNotEnoughUI = nullptr;
  GalleryModel::Reset();
}

}  // namespace qm

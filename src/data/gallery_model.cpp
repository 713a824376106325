// Theme ownership over the record's id lists, which stay the persisted truth.
#include "data/gallery_model.h"

#include <algorithm>
#include <set>

#include "core/json_extention.h"
#include "data/save_model.h"
#include "engine/log.h"
#include "engine/random.h"

namespace qm {

std::vector<GalleryData> GalleryModel::galleryData;
std::vector<GalleryData> GalleryModel::alreadyGalleryData;
std::vector<GalleryData> GalleryModel::currentGalleryData;

namespace {

bool loaded = false;
std::set<int32_t> warnedUnknown;

bool HasId(const std::vector<GalleryData>& list, int32_t id) {
  return std::any_of(list.begin(), list.end(), [id](const GalleryData& g) { return g.id == id; });
}

void AppendOnce(std::vector<int32_t>& list, int32_t id) {
  if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

}  // namespace

void GalleryModel::EnsureLoaded() {
  if (loaded) return;
  loaded = true;  // before Rebuild: making a record comes back here through CheckSave
  galleryData = Config::Instance().GetGalleryData();
  Rebuild();
}

void GalleryModel::Rebuild() {
  if (!loaded) return EnsureLoaded();
  const Save* p = SaveModel::player.get();
  if (!p) {
    alreadyGalleryData.clear();
    currentGalleryData.clear();
    return;
  }
  const Config& config = Config::Instance();
  alreadyGalleryData = config.GetGalleryDataByIds(p->galleryIds);
  currentGalleryData = config.GetGalleryDataByIds(p->currentGalleryIds);
}

void GalleryModel::Reset() {
  loaded = false;
  warnedUnknown.clear();
  galleryData.clear();
  alreadyGalleryData.clear();
  currentGalleryData.clear();
}

bool GalleryModel::HaveThisGallery(int32_t id) {
  EnsureLoaded();
  return HasId(alreadyGalleryData, id);
}

bool GalleryModel::GalleryUsed(int32_t id) {
  EnsureLoaded();
  return HasId(currentGalleryData, id);
}

void GalleryModel::UnlockGallery(int32_t id) {
  EnsureLoaded();
  Save& p = SaveModel::GetPlayer();
  AppendOnce(p.galleryIds, id);
  AppendOnce(p.currentGalleryIds, id);
  SaveModel::SaveAndWait();  // bought with gold or a video: kept whatever happens next
  Rebuild();
}

void GalleryModel::UseGallery(int32_t id) {
  if (!HaveThisGallery(id) || GalleryUsed(id)) return;
  SaveModel::GetPlayer().currentGalleryIds.push_back(id);
  Rebuild();
  SaveModel::ForceStorageSave();
}

bool GalleryModel::UnloadGallery(int32_t id) {
  if (!HaveThisGallery(id)) return false;
  int32_t minCount = JsonExtention::GetInt(Config::Instance().commonNode(), "minGalleryCount");
  std::vector<int32_t>& inUse = SaveModel::GetPlayer().currentGalleryIds;
  if (static_cast<int64_t>(minCount) >= static_cast<int64_t>(inUse.size())) return false;
  auto it = std::find(inUse.begin(), inUse.end(), id);
  if (it != inUse.end()) inUse.erase(it);
  Rebuild();
  SaveModel::ForceStorageSave();
  return true;
}

int32_t GalleryModel::GetRandomGallery() {
  EnsureLoaded();
  if (!currentGalleryData.empty()) {
    int n = static_cast<int>(currentGalleryData.size());
    return currentGalleryData[static_cast<size_t>(eng::Random::Shared().Range(0, n))].id;
  }
  if (!alreadyGalleryData.empty()) {
    eng::Log::Warning("No theme in use; dealing with the first owned theme");
    return alreadyGalleryData.front().id;
  }
  if (!galleryData.empty()) {
    eng::Log::Warning("No theme owned; dealing with the first configured theme");
    return galleryData.front().id;
  }
  eng::Log::Error("No theme configured");
  return -1;
}

std::string GalleryModel::GetImgByType(int32_t galleryId, int32_t type, int32_t& itemType) {
  EnsureLoaded();
  itemType = type;
  if (type == -1) return "";
  auto it = std::find_if(galleryData.begin(), galleryData.end(),
                         [galleryId](const GalleryData& g) { return g.id == galleryId; });
  if (it == galleryData.end()) {
    if (warnedUnknown.insert(galleryId).second)
      eng::Log::Warning("Unknown theme id: " + std::to_string(galleryId));
    return "img_missing_" + std::to_string(type);
  }
  int32_t t = type;
  if (it->typeCount != 0) t = static_cast<int32_t>((static_cast<int64_t>(type) - 1) % it->typeCount + 1);
  itemType = t;
  return "img_" + it->imgName + "_" + std::to_string(t);
}

std::optional<GalleryData> GalleryModel::GetGalleryById(int32_t id) {
  EnsureLoaded();
  for (const GalleryData& g : galleryData)
    if (g.id == id) return g;
  return std::nullopt;
}

}  // namespace qm

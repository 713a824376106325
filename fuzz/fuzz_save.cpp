// Fuzzes the player record: any "USER_SAVE" text goes through start-up loading with a small
// configuration; the saved text must load back to itself, and an unusable text must be kept.
#include <string>

#include "data/gallery_model.h"
#include "data/local_save.h"
#include "data/save.h"
#include "data/save_model.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "fuzz_support.h"
#include "game/config.h"

namespace {

// Three default themes out of four, two in use at first: enough for the reconciliation to act.
void LoadSmallConfig() {
  const std::string root = qmfuzz::ScratchDir() + "/assets";
  qmfuzz::WriteText(root + "/Config/Index/ConfigIndex.json",
                    R"({"Common":"Config/Common","Gallery":"Config/Gallery"})");
  qmfuzz::WriteText(root + "/Config/Common.json", R"({"defaultGallery":[1,2,3],"minGalleryCount":2})");
  qmfuzz::WriteText(root + "/Config/Gallery.json", R"({"gallery":[
      {"id":1,"imgName":"fruit","typeCount":20},{"id":2,"imgName":"animal","typeCount":20},
      {"id":3,"imgName":"shape","typeCount":20},{"id":4,"imgName":"sweet","gold":300,"typeCount":20}]})");
  eng::Resources::SetRoot(root);
  qm::Config::Reset();
  qm::Config::Instance().Init();
}

bool KeptAside(const std::string& text) {
  for (const auto& [key, value] : eng::PrefStore::Shared().Values())
    if (key.rfind(qm::SaveModel::KEY_BAD_SAVE_PREFIX, 0) == 0)
      if (const std::string* s = std::get_if<std::string>(&value); s && *s == text) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (qmfuzz::QuietLog(), LoadSmallConfig(), true);
  (void)ready;
  const std::string text(reinterpret_cast<const char*>(data), size);

  eng::PrefStore::ResetShared();  // in memory: flushes touch no disk
  qm::SaveModel::Reset();
  qm::LocalSave::SaveUser(text);
  qm::SaveModel::DeSerialize();
  const std::string first = qm::LocalSave::LoadUser();

  qm::SaveReadResult read = qm::FromJson(text);
  if (!text.empty() && (!read.isRecord || !read.problems.empty()) && !KeptAside(text))
    qmfuzz::Fail("an unusable player record was not kept aside");

  qm::SaveReadResult again = qm::FromJson(first);
  if (!again.isRecord || !again.problems.empty()) qmfuzz::Fail("the saved record does not read cleanly");

  qm::SaveModel::ForceStorageSave();
  if (qm::LocalSave::LoadUser() != first) qmfuzz::Fail("saving the loaded record changed its text");

  qm::SaveModel::Reset();
  qm::SaveModel::DeSerialize();
  if (qm::LocalSave::LoadUser() != first) qmfuzz::Fail("the saved record does not load back to itself");

  // The operations a session runs on a loaded record.
  (void)qm::GalleryModel::HaveThisGallery(1);
  (void)qm::SaveModel::IsGalleryUnlock(4);
  (void)qm::GalleryModel::GetRandomGallery();
  const qm::Save& p = qm::SaveModel::GetPlayer();
  int32_t itemType = 0;
  (void)qm::GalleryModel::GetImgByType(p.currentLevel.galleryId, 7, itemType);
  if (!p.currentGalleryIds.empty()) (void)qm::GalleryModel::UnloadGallery(p.currentGalleryIds.front());
  qm::SaveModel::AddGold(2147483647, false);
  qm::SaveModel::UseGold(2147483647);
  qm::SaveModel::LevelUp();
  qm::SaveModel::ClearCurrentLevel();
  return 0;
}

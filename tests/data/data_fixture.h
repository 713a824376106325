// A small configuration of four themes in a scratch resource folder, an empty preference store
// and a fixed wall clock, so that each player-data test starts from nothing.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "data/gallery_model.h"
#include "data/save_model.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "game/config.h"
#include "support/test_env.h"

namespace qmtest {

class DataTest : public ::testing::Test {
 protected:
  static constexpr int64_t kNow = 1'700'000'000;

  void SetUp() override {
    previousRoot_ = eng::Resources::Root();
    eng::WallClock::SetSource(
        [] { return eng::WallClock::kUnixEpochTicks + kNow * eng::WallClock::kTicksPerSecond; });
    eng::PrefStore::ResetShared();
    qm::SaveModel::Reset();
    WriteConfig(R"({"defaultGallery":[1,2,3],"minGalleryCount":2})");
  }
  void TearDown() override {
    qm::SaveModel::Reset();
    eng::PrefStore::ResetShared();
    qm::Config::Reset();
    eng::Resources::SetRoot(previousRoot_);
    eng::WallClock::SetSource(nullptr);
  }

  // Replaces the configuration's common values and loads it again.
  void WriteConfig(const std::string& common) {
    WriteFile(assets_.Path() / "Config/Index/ConfigIndex.json",
              R"({"Common":"Config/Common","Gallery":"Config/Gallery"})");
    WriteFile(assets_.Path() / "Config/Common.json", common);
    WriteFile(assets_.Path() / "Config/Gallery.json", R"({"gallery":[
      {"id":1,"imgName":"fruit","name":"Fruit","unlockType":"pay","gold":0,"typeCount":8},
      {"id":2,"imgName":"animal","name":"Animal","unlockType":"pay","gold":0,"typeCount":20},
      {"id":3,"imgName":"shape","name":"Shape","unlockType":"pay","gold":0,"typeCount":0},
      {"id":4,"imgName":"sweet","name":"Sweet","unlockType":"ad","gold":300,"typeCount":20}]})");
    eng::Resources::SetRoot(assets_.Path().string());
    qm::Config::Reset();
    qm::Config::Instance().Init();
    qm::GalleryModel::Reset();
  }

  // Backs the shared store with a file, as the game does.
  void UseFileStore() { eng::PrefStore::Shared().Open(StorePath()); }
  std::string StorePath() const { return data_.File("prefs.json"); }
  // What a new process would find on disk.
  eng::PrefStore OnDisk() const {
    eng::PrefStore s;
    s.Open(StorePath());
    return s;
  }
  static std::string Stored() { return eng::PrefStore::Shared().GetString("USER_SAVE"); }

  TempDir assets_, data_;
  eng::LogCapture log_;

 private:
  std::string previousRoot_;
};

}  // namespace qmtest

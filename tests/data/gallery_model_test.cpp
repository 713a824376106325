// Theme ownership: the in-use minimum, gaining and using themes, picture names and the theme pick.
#include "data/gallery_model.h"

#include <gtest/gtest.h>

#include <set>

#include "data/data_fixture.h"
#include "engine/random.h"

using qm::GalleryModel;
using qm::SaveModel;

class GalleryModelTest : public qmtest::DataTest {
 protected:
  void Start(const std::string& common) {
    WriteConfig(common);
    SaveModel::DeSerialize();
  }
};

TEST_F(GalleryModelTest, UnloadKeepsTheMinimumInUse) {
  Start(R"({"defaultGallery":[1,2],"minGalleryCount":1})");
  GalleryModel::UseGallery(2);
  ASSERT_EQ(SaveModel::player->currentGalleryIds, (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(GalleryModel::UnloadGallery(1));
  EXPECT_EQ(SaveModel::player->currentGalleryIds, (std::vector<int32_t>{2}));
  EXPECT_FALSE(GalleryModel::GalleryUsed(1));
  EXPECT_TRUE(GalleryModel::HaveThisGallery(1));  // still owned
  EXPECT_FALSE(GalleryModel::UnloadGallery(2));   // the last one
  EXPECT_EQ(SaveModel::player->currentGalleryIds, (std::vector<int32_t>{2}));
  EXPECT_FALSE(GalleryModel::UnloadGallery(4));  // not owned
  EXPECT_NE(Stored().find(R"("currentGalleryIds":[2])"), std::string::npos);
}

TEST_F(GalleryModelTest, UseOnlyOwnedThemesNotInUse) {
  Start(R"({"defaultGallery":[1,2,3],"minGalleryCount":2})");
  std::string before = Stored();
  GalleryModel::UseGallery(4);  // not owned
  GalleryModel::UseGallery(1);  // already in use
  EXPECT_EQ(Stored(), before);
  EXPECT_EQ(SaveModel::player->currentGalleryIds, (std::vector<int32_t>{1, 2}));
  GalleryModel::UseGallery(3);
  EXPECT_EQ(GalleryModel::currentGalleryData.size(), 3u);
}

TEST_F(GalleryModelTest, UnlockIsOwnedInUseAndOnDiskBeforeReturning) {
  UseFileStore();
  Start(R"({"defaultGallery":[1,2,3],"minGalleryCount":2})");
  GalleryModel::UnlockGallery(4);
  EXPECT_TRUE(GalleryModel::HaveThisGallery(4));
  EXPECT_TRUE(GalleryModel::GalleryUsed(4));
  EXPECT_EQ(GalleryModel::alreadyGalleryData.back().id, 4);
  std::string disk = OnDisk().GetString("USER_SAVE");
  EXPECT_NE(disk.find(R"("galleryIds":[1,2,3,4],"currentGalleryIds":[1,2,4])"), std::string::npos) << disk;
  GalleryModel::UnlockGallery(4);  // a second unlock adds no duplicate
  EXPECT_EQ(SaveModel::player->currentGalleryIds, (std::vector<int32_t>{1, 2, 4}));
}

TEST_F(GalleryModelTest, PictureNamesFoldTypesIntoTheTheme) {
  Start(R"({"defaultGallery":[1,2,3],"minGalleryCount":2})");
  struct Case {
    int32_t gallery, type;
    const char* name;
    int32_t itemType;
  } cases[] = {
      {1, 1, "img_fruit_1", 1},    {1, 8, "img_fruit_8", 8}, {1, 9, "img_fruit_1", 1},
      {1, 16, "img_fruit_8", 8},   {1, -1, "", -1},          {3, 25, "img_shape_25", 25},  // typeCount 0
      {99, 5, "img_missing_5", 5}, {99, -1, "", -1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.gallery * 100 + c.type);
    int32_t itemType = 0;
    EXPECT_EQ(GalleryModel::GetImgByType(c.gallery, c.type, itemType), c.name);
    EXPECT_EQ(itemType, c.itemType);
  }
  int32_t t;
  GalleryModel::GetImgByType(99, 2, t);
  EXPECT_EQ(log_.Count("Unknown theme id: 99"), 1);  // once, not once per tile
  EXPECT_EQ(GalleryModel::GetGalleryById(2)->imgName, "animal");
  EXPECT_FALSE(GalleryModel::GetGalleryById(99));
}

TEST_F(GalleryModelTest, RandomPickCoversExactlyTheThemesInUse) {
  Start(R"({"defaultGallery":[1,2,3],"minGalleryCount":2})");
  GalleryModel::UnlockGallery(4);
  eng::Random::SeedShared(7);
  std::set<int32_t> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(GalleryModel::GetRandomGallery());
  EXPECT_EQ(seen, (std::set<int32_t>{1, 2, 4}));
}

TEST_F(GalleryModelTest, RandomPickWithNothingInUseFallsBack) {
  Start(R"({"defaultGallery":[3,2],"minGalleryCount":0})");  // owns 2 and 3, uses none
  EXPECT_TRUE(GalleryModel::currentGalleryData.empty());
  EXPECT_EQ(GalleryModel::GetRandomGallery(), 2);  // first owned, in configuration order
  EXPECT_TRUE(log_.Contains(eng::LogLevel::Warning, "No theme in use"));
  SaveModel::player->galleryIds.clear();
  GalleryModel::Rebuild();
  EXPECT_EQ(GalleryModel::GetRandomGallery(), 1);  // first configured
  EXPECT_TRUE(log_.Contains(eng::LogLevel::Warning, "No theme owned"));
}

TEST_F(GalleryModelTest, MissingMinimumMeansNoThemeInUse) {
  Start(R"({"defaultGallery":[1,2]})");
  EXPECT_EQ(SaveModel::player->galleryIds, (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(SaveModel::player->currentGalleryIds.empty());
  EXPECT_TRUE(log_.Contains(eng::LogLevel::Warning, "The jsondata dont have key:minGalleryCount"));
}

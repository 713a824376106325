// The preference wrapper: which writes flush, the audio switch default and the typed helpers.
#include "data/local_save.h"

#include <gtest/gtest.h>

#include <map>

#include "data/data_fixture.h"
#include "data/local_save_json.h"

using qm::LocalSave;

class LocalSaveTest : public qmtest::DataTest {};

TEST_F(LocalSaveTest, SavesFlushSwitchesWaitForTheNextFlush) {
  UseFileStore();
  LocalSave::SaveInt(5, "i");
  LocalSave::SaveBool(true, "b");
  LocalSave::SaveFloat(1.5f, "f");
  LocalSave::SaveString("s", "str");
  LocalSave::SetSound(false);
  eng::PrefStore disk = OnDisk();
  EXPECT_EQ(disk.GetInt("i"), 5);
  EXPECT_EQ(disk.GetInt("b"), 1);
  EXPECT_EQ(disk.GetFloat("f"), 1.5f);
  EXPECT_EQ(disk.GetString("str"), "s");
  EXPECT_FALSE(disk.HasKey("UseSound"));
  LocalSave::SaveUser("{}");
  EXPECT_EQ(OnDisk().GetString("UseSound"), "no");
  EXPECT_TRUE(LocalSave::GetBool("b"));
  EXPECT_FALSE(LocalSave::GetBool("i"));  // only 1 is true
}

TEST_F(LocalSaveTest, AudioIsOnUntilSwitchedOff) {
  EXPECT_TRUE(LocalSave::AudioOn());
  LocalSave::SetAudio(false);
  EXPECT_FALSE(LocalSave::AudioOn());
  LocalSave::SetAudio(true);
  EXPECT_TRUE(LocalSave::AudioOn());
  LocalSave::ClearSave();
  EXPECT_FALSE(LocalSave::HasKey("UseAudio"));
}

TEST_F(LocalSaveTest, BaseObjectsKeepTheirKindOthersStoreNothing) {
  LocalSave::SaveBaseObj(int32_t{7}, "int");
  LocalSave::SaveBaseObj(2.5f, "float");
  LocalSave::SaveBaseObj(std::string("x"), "string");
  LocalSave::SaveBaseObj(2.5, "double");
  LocalSave::SaveBaseObj(true, "bool");
  const auto& v = eng::PrefStore::Shared().Values();
  EXPECT_TRUE(std::holds_alternative<int32_t>(v.at("int")));
  EXPECT_TRUE(std::holds_alternative<float>(v.at("float")));
  EXPECT_TRUE(std::holds_alternative<std::string>(v.at("string")));
  EXPECT_FALSE(LocalSave::HasKey("double"));
  EXPECT_FALSE(LocalSave::HasKey("bool"));
}

TEST_F(LocalSaveTest, SomethingRoundTripsAsJsonAndBadTextGivesDefault) {
  std::map<std::string, std::vector<int>> value{{"a", {1, 2}}, {"b", {}}};
  LocalSave::SaveSomething(value, "obj");
  EXPECT_EQ(LocalSave::GetString("obj"), R"({"a":[1,2],"b":[]})");
  EXPECT_EQ((LocalSave::LoadSomething<std::map<std::string, std::vector<int>>>("obj")), value);
  LocalSave::SaveString("not json", "obj");
  EXPECT_TRUE((LocalSave::LoadSomething<std::map<std::string, std::vector<int>>>("obj")).empty());
  EXPECT_TRUE(log_.Contains(eng::LogLevel::Error, "obj"));
  EXPECT_EQ(LocalSave::LoadSomething<int>("absent"), 0);
}

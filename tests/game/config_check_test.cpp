// The designers' configuration check: a sound asset tree passes, each single fault is named.
#include "game/config_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/test_env.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A small but complete asset tree: 503 levels on two sizes, two themes of six pictures (one found
// through the sprite index, one under Images/), common values that fit them, and two view
// templates: a menu with a picture, a pop-up with a font and a template inside it.
struct AssetTree {
  json index = {
      {"Common", "Config/Common"}, {"LevelConfig", "Config/LevelConfig"}, {"Gallery", "Config/Gallery"}};
  json common = {
      {"defaultGallery", {1, 2}},
      {"minGalleryCount", 2},
      {"adGold", 50},
      {"luckyRewardsGameNum", 3},
      {"rewardsProbability", {{{"gold", 10}, {"probability", 3}}, {{"gold", 50}, {"probability", 1}}}}};
  json levels;
  json gallery = {
      {"gallery",
       {{{"id", 1}, {"imgName", "fruit"}, {"name", "Fruit"}, {"unlockType", "pay"}, {"typeCount", 6}},
        {{"id", 2}, {"imgName", "sea"}, {"unlockType", "ad"}, {"gold", 0}, {"typeCount", 6}}}}};
  json sprites = json::object();
  json prefabs = {{"MainUI", "Prefabs/Menu/MainUI"}, {"WinUI", "Prefabs/Popup/WinUI"}};
  json mainUI = {
      {"name", "MainUI"},
      {"children",
       {{{"name", "PlayBtn"},
         {"components", {{{"type", "Image"}, {"sprite", "Images/UI/button"}}, {{"type", "Button"}}}}}}}};
  json winUI = {{"name", "WinUI"},
                {"children",
                 {{{"name", "Panel"},
                   {"template", "Prefabs/Popup/Part"},
                   {"components", {{{"type", "Text"}, {"font", "Fonts/Face"}, {"text", "YOU WIN"}}}}}}}};
  json part = {{"name", "Part"}, {"components", json::array()}};

  AssetTree() {
    levels["size"] = {{"1", {{"row", 8}, {"col", 5}}}, {"2", {{"row", 10}, {"col", 6}}}};
    levels["level"] = json::array();
    for (int k = 0; k < 503; ++k)
      levels["level"].push_back({{"level", k + 1},
                                 {"size", k % 3 ? "1" : "2"},
                                 {"time", 120},
                                 {"haveBomb", k % 7 == 0},
                                 {"moveType", k % 6}});
    for (int k = 1; k <= 6; ++k)
      sprites["img_fruit_" + std::to_string(k)] = "Images/Themes/fruit/img_fruit_" + std::to_string(k);
  }

  void Write(const fs::path& root) const {
    qmtest::WriteFile(root / "Config/Index/ConfigIndex.json", index.dump());
    qmtest::WriteFile(root / "Config/Index/SpriteIndex.json", sprites.dump());
    qmtest::WriteFile(root / "Config/Common.json", common.dump());
    qmtest::WriteFile(root / "Config/LevelConfig.json", levels.dump());
    qmtest::WriteFile(root / "Config/Gallery.json", gallery.dump());
    const std::string png = "\x89PNG\r\n\x1a\n-not-a-real-image-";
    for (int k = 1; k <= 6; ++k)
      qmtest::WriteFile(root / ("Images/Themes/fruit/img_fruit_" + std::to_string(k) + ".png"), png);
    for (int k = 1; k <= 6; ++k)
      qmtest::WriteFile(root / ("Images/img_sea_" + std::to_string(k) + ".png"), png);
    qmtest::WriteFile(root / "Config/Index/PrefabPathJson.json", prefabs.dump());
    qmtest::WriteFile(root / "Prefabs/Menu/MainUI.json", mainUI.dump(1));
    qmtest::WriteFile(root / "Prefabs/Popup/WinUI.json", winUI.dump(1));
    qmtest::WriteFile(root / "Prefabs/Popup/Part.json", part.dump());
    qmtest::WriteFile(root / "Images/UI/button.png", png);
    qmtest::WriteFile(root / "Fonts/Face.ttf", std::string("\0\1\0\0-not-a-real-font-", 22));
  }
};

std::pair<int, std::string> Check(const fs::path& root) {
  std::ostringstream out;
  int rc = CheckConfig(root.string(), out);
  return {rc, out.str()};
}

TEST(ConfigCheck, ASoundTreePasses) {
  qmtest::TempDir dir;
  AssetTree().Write(dir.Path());
  auto [rc, out] = Check(dir.Path());
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(out, "");
}

TEST(ConfigCheck, EachFaultIsNamed) {
  struct Case {
    const char* name;
    std::function<void(AssetTree&)> edit;         // applied before writing
    std::function<void(const fs::path&)> damage;  // applied to the written files
    const char* expected;                         // a fragment of the report
  };
  auto level = [](int n) -> std::function<json&(AssetTree&)> {
    return [n](AssetTree& t) -> json& { return t.levels["level"][n - 1]; };
  };
  // A file cut at half its length, as an interrupted copy leaves it.
  auto cutShort = [](const char* file) {
    return [file](const fs::path& r) {
      std::string text = qmtest::ReadFile(r / file);
      qmtest::WriteFile(r / file, text.substr(0, text.size() / 2));
    };
  };
  const std::vector<Case> cases = {
      {"menu template cut short", nullptr, cutShort("Prefabs/Menu/MainUI.json"),
       "template MainUI: file \"Prefabs/Menu/MainUI\" does not parse as JSON"},
      {"pop-up template cut short", nullptr, cutShort("Prefabs/Popup/WinUI.json"),
       "template WinUI: file \"Prefabs/Popup/WinUI\" does not parse as JSON"},
      {"template the index names is missing", nullptr,
       [](const fs::path& r) { fs::remove(r / "Prefabs/Menu/MainUI.json"); },
       "template MainUI: file \"Prefabs/Menu/MainUI\" is missing"},
      {"template inside a template is missing", nullptr,
       [](const fs::path& r) { fs::remove(r / "Prefabs/Popup/Part.json"); },
       "template WinUI: WinUI/Panel: file \"Prefabs/Popup/Part\" is missing"},
      {"no template index", nullptr,
       [](const fs::path& r) { fs::remove(r / "Config/Index/PrefabPathJson.json"); },
       "PrefabPathJson: file \"Config/Index/PrefabPathJson\" is missing"},
      {"picture of a template missing", nullptr,
       [](const fs::path& r) { fs::remove(r / "Images/UI/button.png"); },
       "template MainUI: uses what is not on disk: Images/UI/button (missing)"},
      {"picture of a template that is none", nullptr,
       [](const fs::path& r) { qmtest::WriteFile(r / "Images/UI/button.png", "<html>"); },
       "Images/UI/button (not a picture)"},
      {"font of a template missing", nullptr, [](const fs::path& r) { fs::remove(r / "Fonts/Face.ttf"); },
       "template WinUI: uses what is not on disk: Fonts/Face (missing)"},
      {"font that is no font", nullptr,
       [](const fs::path& r) { qmtest::WriteFile(r / "Fonts/Face.ttf", "hello"); },
       "Fonts/Face (not a font)"},
      {"node without a name", [](AssetTree& t) { t.mainUI["children"][0].erase("name"); }, nullptr,
       "template MainUI: a node under MainUI has no name"},
      {"no index", nullptr, [](const fs::path& r) { fs::remove(r / "Config/Index/ConfigIndex.json"); },
       "ConfigIndex: file \"Config/Index/ConfigIndex\" is missing"},
      {"a file that does not parse", nullptr,
       [](const fs::path& r) { qmtest::WriteFile(r / "Config/Gallery.json", "{\"gallery\": ["); },
       "Gallery: file \"Config/Gallery\" does not parse as JSON"},
      {"index names a missing file", [](AssetTree& t) { t.index["Common"] = "Config/Gone"; }, nullptr,
       "Common: file \"Config/Gone\" is missing"},
      {"index names a path outside the store", [](AssetTree& t) { t.index["Common"] = "../Config/Common"; },
       nullptr, "Common: file \"../Config/Common\" is missing"},
      {"index lacks a configuration", [](AssetTree& t) { t.index.erase("Gallery"); }, nullptr,
       "ConfigIndex: does not name \"Gallery\""},
      {"level without size", [&](AssetTree& t) { level(7)(t).erase("size"); }, nullptr,
       "level 7: has no size"},
      {"level with unknown size", [&](AssetTree& t) { level(9)(t)["size"] = "3"; }, nullptr,
       "level 9: names unknown size \"3\""},
      {"odd-celled size",
       [](AssetTree& t) {
         t.levels["size"]["2"]["row"] = 9;
         t.levels["size"]["2"]["col"] = 5;
       },
       nullptr, "size \"2\": has an odd number of cells"},
      {"size id without a board container",
       [](AssetTree& t) {
         t.levels["size"]["5"] = {{"row", 2}, {"col", 2}};
       },
       nullptr, "size \"5\": identifier is not one of 1 to 4"},
      {"fewer than 503 levels", [](AssetTree& t) { t.levels["level"].erase(502); }, nullptr,
       "has 502 levels, fewer than 503"},
      {"zero time", [&](AssetTree& t) { level(3)(t)["time"] = 0; }, nullptr,
       "level 3: time 0 is not positive"},
      {"time of the wrong kind", [&](AssetTree& t) { level(4)(t)["time"] = "90"; }, nullptr,
       "level 4: \"time\" is not an integer"},
      {"time past the 64-bit range", [&](AssetTree& t) { level(4)(t)["time"] = 18446744073709551615u; },
       nullptr, "level 4: \"time\" is not an integer"},
      {"cell count past the int range",
       [](AssetTree& t) {
         t.levels["size"]["2"]["row"] = 2147483647;
         t.levels["size"]["2"]["col"] = 3;
       },
       nullptr, "size \"2\": has an odd number of cells"},
      {"file nested without end", nullptr,
       [](const fs::path& r) {
         qmtest::WriteFile(r / "Config/Gallery.json",
                           "{\"gallery\":" + std::string(100000, '[') + std::string(100000, ']') + "}");
       },
       "Gallery: file \"Config/Gallery\" nests deeper than 128 levels"},
      {"picture count beyond any board (no scan of billions of files)",
       [](AssetTree& t) { t.gallery["gallery"][1]["typeCount"] = 2000000000; }, nullptr,
       "theme 2 (id 2): typeCount 2000000000 is more than 1000; its pictures were not checked"},
      {"moveType out of range", [&](AssetTree& t) { level(5)(t)["moveType"] = 6; }, nullptr,
       "level 5: moveType 6 is not 0 to 5"},
      {"negative moveType", [&](AssetTree& t) { level(5)(t)["moveType"] = -1; }, nullptr,
       "level 5: moveType -1 is not 0 to 5"},
      {"picture missing under Images", nullptr,
       [](const fs::path& r) { fs::remove(r / "Images/img_sea_2.png"); },
       "theme 2 (id 2): pictures not on disk: img_sea_2 (missing)"},
      {"sprite index points at nothing", [](AssetTree& t) { t.sprites["img_fruit_2"] = "Images/elsewhere"; },
       nullptr, "theme 1 (id 1): pictures not on disk: img_fruit_2 (missing)"},
      {"picture that is no PNG", nullptr,
       [](const fs::path& r) { qmtest::WriteFile(r / "Images/Themes/fruit/img_fruit_3.png", "GIF89a"); },
       "img_fruit_3 (not a PNG)"},
      {"more pictures than drawn", [](AssetTree& t) { t.gallery["gallery"][1]["typeCount"] = 8; }, nullptr,
       "img_sea_7 (missing), img_sea_8 (missing)"},
      {"duplicate theme ids", [](AssetTree& t) { t.gallery["gallery"][1]["id"] = 1; }, nullptr,
       "theme 2 (id 1): id is used by an earlier theme"},
      {"too few pictures for the gallery", [](AssetTree& t) { t.gallery["gallery"][0]["typeCount"] = 5; },
       nullptr, "theme 1 (id 1): typeCount 5 is below 6"},
      {"default theme that does not exist",
       [](AssetTree& t) {
         t.common["defaultGallery"] = {1, 2, 9};
       },
       nullptr, "Common: default theme 9 does not exist"},
      {"minGalleryCount zero", [](AssetTree& t) { t.common["minGalleryCount"] = 0; }, nullptr,
       "Common: minGalleryCount 0 is below 1"},
      {"minGalleryCount above the defaults", [](AssetTree& t) { t.common["minGalleryCount"] = 3; }, nullptr,
       "Common: minGalleryCount 3 is more than the 2 default themes"},
      {"adGold missing", [](AssetTree& t) { t.common.erase("adGold"); }, nullptr,
       "Common: \"adGold\" is missing"},
      {"no lucky rewards", [](AssetTree& t) { t.common["rewardsProbability"] = json::array(); }, nullptr,
       "Common: rewardsProbability is empty"},
      {"lucky weights sum to 0",
       [](AssetTree& t) {
         for (auto& r : t.common["rewardsProbability"]) r["probability"] = 0;
       },
       nullptr, "Common: rewardsProbability weights sum to 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qmtest::TempDir dir;
    AssetTree tree;
    if (c.edit) c.edit(tree);
    tree.Write(dir.Path());
    if (c.damage) c.damage(dir.Path());
    auto [rc, out] = Check(dir.Path());
    EXPECT_NE(rc, 0);
    EXPECT_NE(out.find(c.expected), std::string::npos) << out;
    EXPECT_LE(std::count(out.begin(), out.end(), '\n'), 2)
        << "one fault, one line (two where it spills over)";
  }
}

TEST(ConfigCheck, TheShippedDataPasses) {
  auto [rc, out] = Check(qmtest::AssetsDir());
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace qm

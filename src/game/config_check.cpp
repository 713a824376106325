// Designers' content check over the configuration files and the theme pictures they name, and
// over every view template the path index names with the pictures and fonts they use.
#include "game/config_check.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "core/json_extention.h"
#include "engine/resources.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kIndexPath = "Config/Index/ConfigIndex";
constexpr const char* kSpriteIndexPath = "Config/Index/SpriteIndex";
constexpr const char* kPrefabIndexPath = "Config/Index/PrefabPathJson";
// Levels up to 502 read their own entry and later ones replay from entry 15 of the rest.
constexpr size_t kMinLevels = 503;
// The level screen has one board container per size identifier, "ItemContent1" to "ItemContent4".
const std::set<std::string> kSizeIds = {"1", "2", "3", "4"};
// Far more pictures than any board has pairs; bounds the picture scan of one theme.
constexpr int kMaxPictures = 1000;
// The theme gallery shows pictures 1 to 6 of every theme.
constexpr int kGallerySamples = 6;

class Checker {
 public:
  Checker(const std::string& assetsDir, std::ostream& out) : root_(assetsDir), out_(out) {}

  int Run() {
    json index;
    if (!LoadResource(kIndexPath, "ConfigIndex", index)) return Faults();
    if (!index.is_object()) {
      Fault("ConfigIndex", "is not a JSON object");
      return Faults();
    }
    for (auto it = index.begin(); it != index.end(); ++it) {
      if (!it.value().is_string()) {
        Fault("ConfigIndex", "member \"" + it.key() + "\" is not a resource path");
        continue;
      }
      json content;
      if (LoadResource(it.value().get<std::string>(), it.key(), content)) configs_[it.key()] = content;
    }
    for (const char* required : {"Common", "LevelConfig", "Gallery"})
      if (!index.contains(required)) Fault("ConfigIndex", std::string("does not name \"") + required + "\"");

    LoadSpriteIndex();
    if (const json* levels = Config("LevelConfig")) CheckLevels(*levels);
    if (const json* gallery = Config("Gallery")) CheckGallery(*gallery);
    if (const json* common = Config("Common")) CheckCommon(*common);
    CheckTemplates();
    return Faults();
  }

 private:
  int Faults() const { return faults_ == 0 ? 0 : 1; }

  void Fault(const std::string& where, const std::string& what) {
    ++faults_;
    out_ << where << ": " << what << "\n";
  }

  // The file behind a resource path with one of the extensions, or "" (unsafe paths never resolve).
  std::string Find(const std::string& path, std::initializer_list<const char*> extensions) const {
    if (!eng::Resources::IsSafePath(path)) return "";
    for (const char* ext : extensions) {
      fs::path file = root_ / (path + ext);
      std::error_code ec;
      if (fs::is_regular_file(file, ec)) return file.string();
    }
    return "";
  }

  static std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  bool LoadResource(const std::string& path, const std::string& name, json& out) {
    std::string file = Find(path, {".json", ".txt"});
    if (file.empty()) {
      Fault(name, "file \"" + path + "\" is missing");
      return false;
    }
    std::string text = Read(file);
    if (!JsonExtention::NestsWithin(text)) {
      Fault(name, "file \"" + path + "\" nests deeper than " + std::to_string(JsonExtention::kMaxNesting) +
                      " levels");
      return false;
    }
    out = json::parse(text, nullptr, false);
    if (out.is_discarded()) {
      Fault(name, "file \"" + path + "\" does not parse as JSON");
      return false;
    }
    return true;
  }

  const json* Config(const std::string& name) const {
    auto it = configs_.find(name);
    return it == configs_.end() ? nullptr : &it->second;
  }

  void LoadSpriteIndex() {
    if (Find(kSpriteIndexPath, {".json", ".txt"}).empty()) return;  // optional: pictures then live in Images/
    json index;
    if (!LoadResource(kSpriteIndexPath, "SpriteIndex", index)) return;
    if (!index.is_object()) {
      Fault("SpriteIndex", "is not a JSON object");
      return;
    }
    for (auto it = index.begin(); it != index.end(); ++it)
      if (it.value().is_string()) spriteIndex_[it.key()] = it.value().get<std::string>();
  }

  // The picture's file: through the sprite index, else "Images/" + name; it must be a PNG (or
  // the lossless WebP an install makes of it).
  std::string PictureProblem(const std::string& name) const {
    auto it = spriteIndex_.find(name);
    std::string path = it != spriteIndex_.end() ? it->second : "Images/" + name;
    std::string file = Find(path, {".png", ".webp"});
    if (file.empty()) return name + " (missing)";
    std::string head = Head(file);
    if (!StartsWith(head, {"\x89PNG\r\n\x1a\n"}) && !IsWebP(head)) return name + " (not a PNG)";
    return "";
  }

  // The first bytes of a file, enough for every signature looked for here.
  static std::string Head(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char head[12] = {};
    in.read(head, sizeof head);
    return std::string(head, static_cast<size_t>(in.gcount()));
  }
  // The head begins with one of the signatures.
  static bool StartsWith(std::string_view head, std::initializer_list<std::string_view> signatures) {
    for (std::string_view sig : signatures)
      if (head.substr(0, sig.size()) == sig) return true;
    return false;
  }
  static bool IsWebP(std::string_view head) {
    return head.size() == 12 && head.substr(0, 4) == "RIFF" && head.substr(8, 4) == "WEBP";
  }

  // What is wrong with the picture or font a template names ("" when nothing), as the game
  // looks them up: the path with the kind's extensions.
  std::string TemplateFileProblem(const std::string& path, bool font) const {
    std::string file = font ? Find(path, {".ttf", ".otf"}) : Find(path, {".png", ".webp", ".jpg"});
    if (file.empty()) return path + " (missing)";
    std::string head = Head(file);
    bool ok = font ? StartsWith(head, {std::string_view("\0\1\0\0", 4), "OTTO", "true"})
                   : StartsWith(head, {"\x89PNG\r\n\x1a\n", "\xff\xd8\xff"}) || IsWebP(head);
    if (!ok) return path + (font ? " (not a font)" : " (not a picture)");
    return "";
  }

  // Every template of the path index, read as the game reads it: each must parse (a file cut
  // short leaves a screen blank), and every picture, font and template it names must be there.
  void CheckTemplates() {
    json index;
    if (!LoadResource(kPrefabIndexPath, "PrefabPathJson", index)) return;
    if (!index.is_object()) {
      Fault("PrefabPathJson", "is not a JSON object");
      return;
    }
    for (auto it = index.begin(); it != index.end(); ++it) {
      if (!it.value().is_string())
        Fault("PrefabPathJson", "member \"" + it.key() + "\" is not a template path");
      else
        CheckTemplate(it.value().get<std::string>(), "template " + it.key());
    }
  }

  void CheckTemplate(const std::string& path, const std::string& where) {
    if (!templatesSeen_.insert(path).second) return;  // each file once, and no loop
    json root;
    if (!LoadResource(path, where, root)) return;
    std::set<std::string> problems;
    CheckNode(root, "", where, problems);
    if (problems.empty()) return;
    std::string list;
    size_t n = 0;
    for (const std::string& p : problems)
      if (n++ < 5) list += (list.empty() ? "" : ", ") + p;
    if (problems.size() > 5) list += ", ... (" + std::to_string(problems.size()) + " in all)";
    Fault(where, "uses what is not on disk: " + list);
  }

  void CheckNode(const json& node, const std::string& at, const std::string& where,
                 std::set<std::string>& problems) {
    if (!node.is_object() || !node.contains("name") || !node["name"].is_string()) {
      Fault(where,
            at.empty() ? std::string("the root node has no name") : "a node under " + at + " has no name");
      return;
    }
    const std::string here = (at.empty() ? "" : at + "/") + node["name"].get<std::string>();
    if (node.contains("template")) {
      if (node["template"].is_string())
        CheckTemplate(node["template"].get<std::string>(), where + ": " + here);
      else
        Fault(where, here + ": template is not a path");
    }
    if (node.contains("components")) {
      if (!node["components"].is_array()) return Fault(where, here + ": components is not a list");
      for (const json& c : node["components"]) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
          Fault(where, here + ": a component without a type");
          continue;
        }
        for (const char* key : {"sprite", "font"}) {
          if (!c.contains(key)) continue;
          if (!c[key].is_string()) {
            Fault(where, here + ": " + key + " is not a path");
            continue;
          }
          std::string problem = TemplateFileProblem(c[key].get<std::string>(), key[0] == 'f');
          if (!problem.empty()) problems.insert(problem);
        }
      }
    }
    if (node.contains("children")) {
      if (!node["children"].is_array()) return Fault(where, here + ": children is not a list");
      for (const json& child : node["children"]) CheckNode(child, here, where, problems);
    }
  }

  // A member that must be an int when present; reports a wrong kind.
  bool Int(const json& o, const char* key, const std::string& where, int& value, bool required) {
    if (!o.contains(key)) {
      if (required) Fault(where, std::string("\"") + key + "\" is missing");
      return false;
    }
    const json& v = o.at(key);
    // An unsigned value past INT64_MAX would read back as a small negative number.
    bool fits = v.is_number_unsigned()
                    ? v.get<uint64_t>() <= INT32_MAX
                    : v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
    if (!fits) {
      Fault(where, std::string("\"") + key + "\" is not an integer");
      return false;
    }
    value = v.get<int>();
    return true;
  }

  void CheckLevels(const json& levelConfig) {
    if (!levelConfig.is_object()) {
      Fault("LevelConfig", "is not a JSON object");
      return;
    }
    std::map<std::string, bool> oddSizes;  // every size id in the table -> its cell count is odd
    std::map<std::string, int> oddUses;
    const bool sizeTable = levelConfig.contains("size") && levelConfig["size"].is_object();
    if (!sizeTable) {
      Fault("LevelConfig", "\"size\" table is missing or not an object");
    } else {
      for (auto it = levelConfig["size"].begin(); it != levelConfig["size"].end(); ++it) {
        std::string where = "LevelConfig: size \"" + it.key() + "\"";
        oddSizes[it.key()] = false;
        if (!kSizeIds.count(it.key())) Fault(where, "identifier is not one of 1 to 4 (no board container)");
        if (!it.value().is_object()) {
          Fault(where, "is not an object");
          continue;
        }
        int row = 8, col = 5;
        Int(it.value(), "row", where, row, false);
        Int(it.value(), "col", where, col, false);
        if (row < 1 || col < 1)
          Fault(where, "has " + std::to_string(row) + " x " + std::to_string(col) + " cells");
        else if ((static_cast<int64_t>(row) * col) % 2 != 0)
          oddSizes[it.key()] = true;
      }
    }
    if (!levelConfig.contains("level") || !levelConfig["level"].is_array()) {
      Fault("LevelConfig", "\"level\" list is missing or not an array");
      return;
    }
    const json& levels = levelConfig["level"];
    if (levels.size() < kMinLevels)
      Fault("LevelConfig", "has " + std::to_string(levels.size()) + " levels, fewer than " +
                               std::to_string(kMinLevels) + " (levels past 502 replay entries 15 onwards)");
    for (size_t k = 0; k < levels.size(); ++k) {
      const json& e = levels[k];
      std::string where = "LevelConfig: level " + std::to_string(k + 1);
      if (!e.is_object()) {
        Fault(where, "is not an object");
        continue;
      }
      if (!e.contains("size")) {
        Fault(where, "has no size");
      } else if (!e["size"].is_string()) {
        Fault(where, "size is not a string");
      } else if (std::string id = e["size"].get<std::string>(); sizeTable && !oddSizes.count(id)) {
        Fault(where, "names unknown size \"" + id + "\"");
      } else if (oddSizes[id]) {
        ++oddUses[id];
      }
      int time = 0;
      if (Int(e, "time", where, time, true) && time <= 0)
        Fault(where, "time " + std::to_string(time) + " is not positive");
      int moveType = 0;
      if (Int(e, "moveType", where, moveType, false) && (moveType < 0 || moveType > 5))
        Fault(where, "moveType " + std::to_string(moveType) + " is not 0 to 5");
      if (e.contains("haveBomb") && !e["haveBomb"].is_boolean())
        Fault(where, "haveBomb is not true or false");
      int level = 0;
      Int(e, "level", where, level, false);
    }
    for (const auto& [id, odd] : oddSizes)
      if (odd)
        Fault("LevelConfig: size \"" + id + "\"",
              "has an odd number of cells (one tile could never be paired; used by " +
                  std::to_string(oddUses[id]) + " levels)");
  }

  void CheckGallery(const json& galleryConfig) {
    if (!galleryConfig.is_object() || !galleryConfig.contains("gallery") ||
        !galleryConfig["gallery"].is_array()) {
      Fault("Gallery", "\"gallery\" list is missing or not an array");
      return;
    }
    const json& themes = galleryConfig["gallery"];
    galleryRead_ = true;
    if (themes.empty()) Fault("Gallery", "has no themes");
    for (size_t k = 0; k < themes.size(); ++k) {
      const json& t = themes[k];
      std::string where = "Gallery: theme " + std::to_string(k + 1);
      if (!t.is_object()) {
        Fault(where, "is not an object");
        continue;
      }
      int id = -1;
      if (Int(t, "id", where, id, true)) {
        where += " (id " + std::to_string(id) + ")";
        if (!themeIds_.insert(id).second) Fault(where, "id is used by an earlier theme");
      }
      std::string imgName =
          t.contains("imgName") && t["imgName"].is_string() ? t["imgName"].get<std::string>() : "";
      if (imgName.empty())
        Fault(where, "imgName is missing or empty");
      else
        themePictures_.push_back(imgName);
      int typeCount = 0;
      if (Int(t, "typeCount", where, typeCount, true) && typeCount < kGallerySamples)
        Fault(where, "typeCount " + std::to_string(typeCount) + " is below " +
                         std::to_string(kGallerySamples) +
                         " (the theme gallery shows that many sample pictures)");
      int gold = 0;
      if (Int(t, "gold", where, gold, false) && gold < 0)
        Fault(where, "gold " + std::to_string(gold) + " is negative");
      for (const char* key : {"name", "unlockType"})
        if (t.contains(key) && !t[key].is_string()) Fault(where, std::string(key) + " is not a string");
      if (imgName.empty()) continue;
      if (typeCount > kMaxPictures) {
        // A damaged count would otherwise mean billions of file lookups.
        Fault(where, "typeCount " + std::to_string(typeCount) + " is more than " +
                         std::to_string(kMaxPictures) + "; its pictures were not checked");
        continue;
      }
      std::vector<std::string> missing;
      for (int p = 1; p <= typeCount; ++p) {
        std::string problem = PictureProblem("img_" + imgName + "_" + std::to_string(p));
        if (!problem.empty()) missing.push_back(problem);
      }
      if (!missing.empty()) {
        std::string list;
        for (size_t m = 0; m < missing.size() && m < 5; ++m) list += (m ? ", " : "") + missing[m];
        if (missing.size() > 5) list += ", ... (" + std::to_string(missing.size()) + " in all)";
        Fault(where, "pictures not on disk: " + list);
      }
    }
  }

  void CheckCommon(const json& common) {
    const std::string where = "Common";
    if (!common.is_object()) {
      Fault(where, "is not a JSON object");
      return;
    }
    std::set<int> defaults;
    if (!common.contains("defaultGallery") || !common["defaultGallery"].is_array()) {
      Fault(where, "\"defaultGallery\" is missing or not an array");
    } else {
      for (const json& id : common["defaultGallery"]) {
        if (!id.is_number_integer()) {
          Fault(where, "defaultGallery holds " + id.dump() + ", not a theme id");
        } else {
          // Without a readable theme table (already reported) existence cannot be judged.
          if (galleryRead_ && !themeIds_.count(id.get<int>()))
            Fault(where, "default theme " + id.dump() + " does not exist");
          defaults.insert(id.get<int>());
        }
      }
    }
    int minGalleryCount = 0;
    if (Int(common, "minGalleryCount", where, minGalleryCount, true)) {
      if (minGalleryCount < 1)
        Fault(where, "minGalleryCount " + std::to_string(minGalleryCount) + " is below 1");
      else if (static_cast<size_t>(minGalleryCount) > defaults.size())
        Fault(where, "minGalleryCount " + std::to_string(minGalleryCount) + " is more than the " +
                         std::to_string(defaults.size()) + " default themes");
    }
    int adGold = 0;
    if (Int(common, "adGold", where, adGold, true) && adGold < 0) Fault(where, "adGold is negative");
    int games = 0;
    if (Int(common, "luckyRewardsGameNum", where, games, true) && games < 1)
      Fault(where, "luckyRewardsGameNum " + std::to_string(games) + " is below 1");
    if (!common.contains("rewardsProbability") || !common["rewardsProbability"].is_array()) {
      Fault(where, "\"rewardsProbability\" is missing or not an array");
      return;
    }
    const json& rewards = common["rewardsProbability"];
    if (rewards.empty()) {
      Fault(where, "rewardsProbability is empty");
      return;
    }
    int64_t sum = 0;
    for (size_t k = 0; k < rewards.size(); ++k) {
      std::string at = where + ": rewardsProbability " + std::to_string(k + 1);
      if (!rewards[k].is_object()) {
        Fault(at, "is not an object");
        continue;
      }
      int gold = 0, weight = 0;
      if (Int(rewards[k], "gold", at, gold, true) && gold <= 0) Fault(at, "gold is not positive");
      if (Int(rewards[k], "probability", at, weight, true) && weight < 0)
        Fault(at, "probability is negative");
      sum += std::max(weight, 0);
    }
    if (sum == 0) Fault(where, "rewardsProbability weights sum to 0");
  }

  fs::path root_;
  std::ostream& out_;
  int faults_ = 0;
  std::map<std::string, json> configs_;
  std::map<std::string, std::string> spriteIndex_;
  std::set<int> themeIds_;
  std::set<std::string> templatesSeen_;
  bool galleryRead_ = false;

 public:
  std::vector<std::string> themePictures_;
};

}  // namespace

int CheckConfig(const std::string& assetsDir, std::ostream& out, std::vector<std::string>* themes) {
  Checker checker(assetsDir, out);
  int result = checker.Run();
  if (themes) *themes = checker.themePictures_;
  return result;
}

}  // namespace qm

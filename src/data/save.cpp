// Writing and forgiving reading of the player record's JSON text.
#include "data/save.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace qm {
namespace {

using Json = nlohmann::ordered_json;

Json LevelJson(const CurrentLevel& c) {
  Json j = Json::object();
  j["level"] = c.level;
  j["itemTypeList"] = c.itemTypeList;
  j["bobmPos"] = c.bobmPos;
  j["bobmTime"] = c.bobmTime;
  j["star"] = c.star;
  j["levelRemainTime"] = c.levelRemainTime;
  j["galleryId"] = c.galleryId;
  return j;
}

bool IsInt32(const Json& v) {
  if (v.is_number_unsigned())
    return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
  if (v.is_number_integer()) {
    int64_t x = v.get<int64_t>();
    return x >= std::numeric_limits<int32_t>::min() && x <= std::numeric_limits<int32_t>::max();
  }
  return false;
}

// Reads members of one object into fields, noting every member of the wrong type.
class Reader {
 public:
  Reader(const Json& obj, std::string prefix, std::vector<std::string>& problems)
      : obj_(obj), prefix_(std::move(prefix)), problems_(problems) {}

  // A value below least is raised to it: a level of -5 or a negative balance is not played.
  void Int(const char* key, int32_t& out, int32_t least = std::numeric_limits<int32_t>::min()) {
    const Json* v = Find(key);
    if (!v) return;
    if (!IsInt32(*v)) return Bad(key, "an integer");
    int32_t x = v->get<int32_t>();
    if (x < least) {
      problems_.push_back(prefix_ + key + " " + std::to_string(x) + " is below " + std::to_string(least) +
                          "; " + std::to_string(least) + " used");
      x = least;
    }
    out = x;
  }
  void Bool(const char* key, bool& out) {
    if (const Json* v = Find(key)) {
      if (v->is_boolean())
        out = v->get<bool>();
      else
        Bad(key, "true or false");
    }
  }
  void String(const char* key, std::string& out) {
    if (const Json* v = Find(key)) {
      if (v->is_string())
        out = v->get<std::string>();
      else
        Bad(key, "a string");
    }
  }
  // With dropBad, elements that are not integers are left out (an id list stays usable);
  // otherwise one bad element rejects the whole list (a board with a hole shifts every cell).
  void IntList(const char* key, std::vector<int32_t>& out, bool dropBad) {
    const Json* v = Find(key);
    if (!v) return;
    if (!v->is_array()) return Bad(key, "an array of integers");
    std::vector<int32_t> list;
    bool dropped = false;
    for (const Json& e : *v) {
      if (IsInt32(e)) {
        list.push_back(e.get<int32_t>());
      } else if (dropBad) {
        dropped = true;
      } else {
        return Bad(key, "an array of integers");
      }
    }
    if (dropped) problems_.push_back(prefix_ + key + ": entries that are not integers left out");
    out = std::move(list);
  }
  const Json* Object(const char* key) {
    const Json* v = Find(key);
    if (v && !v->is_object()) {
      Bad(key, "an object");
      return nullptr;
    }
    return v;
  }

 private:
  const Json* Find(const char* key) const {
    auto it = obj_.find(key);
    return it == obj_.end() ? nullptr : &*it;
  }
  void Bad(const char* key, const char* expected) {
    problems_.push_back(prefix_ + key + " is not " + expected + "; default kept");
  }
  const Json& obj_;
  std::string prefix_;
  std::vector<std::string>& problems_;
};

}  // namespace

std::string ToJson(const Save& s) {
  Json j = Json::object();
  j["name"] = s.name;
  j["level"] = s.level;
  j["gold"] = s.gold;
  j["soundSwitch"] = s.soundSwitch;
  j["musicSwitch"] = s.musicSwitch;
  j["notifySwitch"] = s.notifySwitch;
  j["removeAD"] = s.removeAD;
  j["bobmGuide"] = s.bobmGuide;
  j["guide"] = s.guide;
  j["currentLevel"] = LevelJson(s.currentLevel);
  j["galleryIds"] = s.galleryIds;
  j["currentGalleryIds"] = s.currentGalleryIds;
  // A name read from a foreign text may hold bytes that are not UTF-8: keep them readable.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

SaveReadResult FromJson(const std::string& text) {
  SaveReadResult r;
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return r;
  r.isRecord = true;
  Reader top(j, "", r.problems);
  Save& s = r.save;
  top.String("name", s.name);
  top.Int("level", s.level, 1);
  top.Int("gold", s.gold, 0);
  top.Bool("soundSwitch", s.soundSwitch);
  top.Bool("musicSwitch", s.musicSwitch);
  top.Bool("notifySwitch", s.notifySwitch);
  top.Bool("removeAD", s.removeAD);
  top.Bool("bobmGuide", s.bobmGuide);
  top.Bool("guide", s.guide);
  if (const Json* c = top.Object("currentLevel")) {
    Reader lv(*c, "currentLevel.", r.problems);
    CurrentLevel& l = s.currentLevel;
    lv.Int("level", l.level, -1);
    lv.IntList("itemTypeList", l.itemTypeList, false);
    lv.Int("bobmPos", l.bobmPos, -1);
    lv.Int("bobmTime", l.bobmTime, 0);
    lv.Int("star", l.star, 0);
    lv.Int("levelRemainTime", l.levelRemainTime, -1);
    lv.Int("galleryId", l.galleryId, -1);
  }
  top.IntList("galleryIds", s.galleryIds, true);
  top.IntList("currentGalleryIds", s.currentGalleryIds, true);
  return r;
}

}  // namespace qm

// The generic JSON reads and writes of the preference wrapper (LocalSave::SaveSomething and
// LocalSave::LoadSomething) for any type with nlohmann to_json/from_json.
#pragma once

#include <nlohmann/json.hpp>

#include "data/local_save.h"

namespace qm {

template <typename T>
void LocalSave::SaveSomething(const T& value, const std::string& key) {
  Store().SetString(key, nlohmann::json(value).dump());
  Store().Flush();
}

template <typename T>
T LocalSave::LoadSomething(const std::string& key) {
  std::string text = Store().GetString(key);
  if (text.empty()) return T{};
  try {
    return nlohmann::json::parse(text).get<T>();
  } catch (const std::exception&) {
    eng::Log::Error("Stored value does not read back: " + key);
    return T{};
  }
}

}  // namespace qm

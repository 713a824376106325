// The app's thin wrapper over the preference store: the player record's key, the sound switches
// and typed reads and writes (value first, then key).
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/log.h"
#include "engine/prefs.h"

namespace qm {

class LocalSave {
 public:
  static constexpr const char* KEY_LOCAL_SAVE_USER = "USER_SAVE";

  static std::string LoadUser();
  static void SaveUser(const std::string& userInfoStr);

  static bool AudioOn();
  static void SetSound(bool yes_or_no);
  static void SetMusic(bool yes_or_no);
  static void SetAudio(bool yes_or_no);

  // Waits until the store's file holds every value saved so far; true once it does. For the
  // moments a player may leave: pausing, a scene change, the back key (the engine already does
  // it for the back key, a lost focus, quitting and scene loads).
  static bool FlushAndWait() { return Store().FlushAndWait(); }

  static void ClearSave();
  static bool HasKey(const std::string& key);
  // "USER_SAVE" holds a string (absent counts as not text).
  static bool UserIsText();
  // Stores a copy of from's value, of whatever kind, under to, then flushes.
  static void CopyKey(const std::string& from, const std::string& to);

  static void SaveInt(int32_t value, const std::string& key);
  static void SaveString(const std::string& value, const std::string& key);
  static void SaveFloat(float value, const std::string& key);
  static void SaveBool(bool value, const std::string& key);
  static int32_t GetInt(const std::string& key);
  static std::string GetString(const std::string& key);
  static std::string LoadString(const std::string& key);
  static float GetFloat(const std::string& key);
  static bool GetBool(const std::string& key);
  static void DeleteInt(const std::string& key);
  static void DeleteString(const std::string& key);
  static void DeleteFloat(const std::string& key);

  // An int32 is stored as an integer, a string as a string, a float as a float; any other type
  // stores nothing. The store is flushed in every case.
  template <typename T>
  static void SaveBaseObj(const T& value, const std::string& key) {
    using V = std::decay_t<T>;
    if constexpr (std::is_same_v<V, int32_t>) {
      Store().SetInt(key, value);
    } else if constexpr (std::is_same_v<V, float>) {
      Store().SetFloat(key, value);
    } else if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, const char*> ||
                         std::is_same_v<V, char*>) {
      Store().SetString(key, value);
    }
    Store().Flush();
  }

  // Stores the value's JSON text (through its nlohmann to_json) under the key, then flushes.
  // Defined in data/local_save_json.h, so that only its users pay for the JSON header.
  template <typename T>
  static void SaveSomething(const T& value, const std::string& key);
  // Parses the key's text into a new T; a missing key or text that does not fit T gives T{}
  // (the latter logged).
  template <typename T>
  static T LoadSomething(const std::string& key);

 private:
  static eng::PrefStore& Store() { return eng::PrefStore::Shared(); }
};

}  // namespace qm

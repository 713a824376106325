// The key-value preference store: integers, floats and strings in one file in the player's
// data folder. Flush writes a temporary file, syncs it and renames it over the old one, so a
// crash leaves either the old or the new file, never a torn one. A file that cannot be read
// is logged, kept aside as a backup and replaced by an empty store.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace eng {

class PrefStore {
 public:
  using Value = std::variant<int32_t, float, std::string>;

  PrefStore() = default;  // in memory only until Open
  // Loads the store file at path (absent: empty store). Never throws.
  void Open(const std::string& path);
  const std::string& Path() const { return path_; }
  // Where Flush writes before renaming; a leftover one is removed by Open.
  std::string TempPath() const;

  void SetInt(const std::string& key, int32_t value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  // Absent keys, or keys holding another kind, read as 0, 0.0 or "".
  int32_t GetInt(const std::string& key) const;
  float GetFloat(const std::string& key) const;
  std::string GetString(const std::string& key) const;
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Writes the store to disk atomically; false (logged) on failure, the memory copy stays.
  bool Flush();

  const std::map<std::string, Value>& Values() const { return values_; }

  // The store the game uses; tests may Reset it.
  static PrefStore& Shared();
  static void ResetShared();

 private:
  std::string path_;
  std::map<std::string, Value> values_;
};

}  // namespace eng

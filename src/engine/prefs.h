// The key-value preference store: integers, floats and strings in one file in the player's
// data folder. Flush writes a temporary file, syncs it and renames it over the old one, so a
// crash leaves either the old or the new file, never a torn one. A file that cannot be read
// is logged, kept aside as a backup and replaced by an empty store.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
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
  // The value of any kind; nullopt when absent.
  std::optional<Value> Get(const std::string& key) const;
  void Set(const std::string& key, const Value& value);
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Writes the store to disk atomically; false on failure, the memory copy stays. The first
  // failure is logged as an error naming the folder and the reason; while writes keep failing
  // nothing more is logged, and a later success says so.
  bool Flush();
  // Makes the store's folder when it is missing and says so at once (the same single error as
  // a failed write) when it cannot be made or written in, so the player hears it at start.
  void CheckFolder();
  // Writes that failed since Open (a run whose progress was not all saved).
  int FailedWrites() const { return failedWrites_; }

  const std::map<std::string, Value>& Values() const { return values_; }

  // The store the game uses; tests may Reset it.
  static PrefStore& Shared();
  static void ResetShared();

 private:
  void NoteWrite(const std::string& failure);
  std::string Folder() const;

  std::string path_;
  std::map<std::string, Value> values_;
  int failedWrites_ = 0;
  bool failing_ = false;
};

}  // namespace eng

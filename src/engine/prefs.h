// The key-value preference store: integers, floats and strings in one file in the player's
// data folder. A write goes to a temporary file, is synced and renamed over the old one (and the
// folder synced), so a crash leaves either the old or the new file, never a torn one. The game
// runs the writer on its own thread so that a save costs the frame a snapshot, not an fsync. A
// file that was read and does not parse is logged, kept aside as a backup and replaced by an
// empty store; one that cannot be opened or read at all is logged and left alone, and the store
// then lives in memory only and never writes over it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace eng {

class PrefStore {
 public:
  using Value = std::variant<int32_t, float, std::string>;

  PrefStore();   // in memory only until Open
  ~PrefStore();  // stops the writer after the write it was handed
  PrefStore(PrefStore&&) noexcept;
  PrefStore& operator=(PrefStore&&) noexcept;

  // Loads the store file at path (absent: empty store). Never throws.
  void Open(const std::string& path);
  // The file at Path() could not be opened or read: nothing is written there until the next Open.
  bool Unreadable() const { return unreadable_; }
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

  // Puts every value set so far on its way to disk; a store that has not changed since writes
  // nothing. Without the writer it writes atomically now; with it, it hands a snapshot to the
  // writer thread and returns at once. False while writes are failing (the memory copy stays)
  // and for an Unreadable file, which is never written.
  // The first failure is logged as an error naming the folder and the reason; while writes keep
  // failing nothing more is logged, and a later success says so.
  bool Flush();
  // Flush, then wait until the file on disk holds every value set before the call. True only
  // then: false when that write failed (the writer keeps retrying) or took longer than the
  // timeout. For pausing, quitting, leaving a scene: a kill after a true loses nothing.
  bool FlushAndWait(double timeoutSeconds = 3.0);

  // From now on Flush hands snapshots to one writer thread, which writes the newest one it has
  // (snapshots handed while it writes are coalesced, never reordered) and retries a failed write
  // with a growing pause until it succeeds or a newer snapshot replaces it. A build without
  // threads keeps writing on the calling thread.
  void StartWriter();
  // FlushAndWait, then ends the writer; Flush writes on the calling thread again.
  bool StopWriter(double timeoutSeconds = 3.0);
  bool WriterRunning() const;

  // Makes the store's folder when it is missing and says so at once (the same single error as
  // a failed write) when it cannot be made or written in, so the player hears it at start.
  void CheckFolder();
  // Snapshots whose write failed since Open (each counted once, however often it was retried).
  int FailedWrites();
  // Hands what the writer thread has to say to the log, on the calling (main) thread, and runs
  // the written hook when a write reached the file since. Every other call of the store does it
  // too; the engine does it once a frame.
  void DeliverLog();
  // Runs on the main thread after a write reached the file (once for several writes that ended
  // between two calls of the store): a platform that keeps the file somewhere else as well
  // (a browser's storage) copies it there.
  void SetOnWritten(std::function<void()> onWritten) { onWritten_ = std::move(onWritten); }

  const std::map<std::string, Value>& Values() const { return values_; }

  // The store the game uses; tests may Reset it.
  static PrefStore& Shared();
  static void ResetShared();

 private:
  struct Writer;
  Writer& W();
  void Changed() { dirty_ = true; }

  std::string path_;
  std::map<std::string, Value> values_;
  bool dirty_ = false;  // changed since the last hand-over (or successful write without a writer)
  bool unreadable_ = false;
  std::unique_ptr<Writer> writer_;
  std::function<void()> onWritten_;
};

}  // namespace eng

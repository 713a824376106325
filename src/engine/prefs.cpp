// The preference store file: JSON entries with typed values, written by temp file + fsync + rename.
#include "engine/prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/time.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kFileVersion = 1;

bool IsValidUtf8(const std::string& s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Reject overlong forms, surrogates and values past U+10FFFF: the JSON writer refuses them.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

std::string ToHex(const std::string& s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(s.size() * 2);
  for (unsigned char c : s) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

bool FromHex(const std::string& hex, std::string& out) {
  if (hex.size() % 2) return false;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  out.clear();
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>((hi << 4) | lo));
  }
  return true;
}

// A text field is written plainly when it is valid UTF-8, else as hex under "<name>Hex", so
// that any bytes survive the round trip.
void PutText(json& entry, const char* name, const std::string& text) {
  if (IsValidUtf8(text))
    entry[name] = text;
  else
    entry[std::string(name) + "Hex"] = ToHex(text);
}

bool GetText(const json& entry, const char* name, std::string& out) {
  auto plain = entry.find(name);
  if (plain != entry.end()) {
    if (!plain->is_string()) return false;
    out = plain->get<std::string>();
    return true;
  }
  auto hex = entry.find(std::string(name) + "Hex");
  if (hex == entry.end() || !hex->is_string()) return false;
  return FromHex(hex->get<std::string>(), out);
}

std::string Serialise(const std::map<std::string, PrefStore::Value>& values) {
  json entries = json::array();
  for (const auto& [key, value] : values) {
    json e = json::object();
    PutText(e, "key", key);
    if (auto* i = std::get_if<int32_t>(&value)) {
      e["int"] = *i;
    } else if (auto* f = std::get_if<float>(&value)) {
      // JSON has no NaN or infinity; keep the exact bits for those.
      if (std::isfinite(*f)) {
        e["float"] = *f;
      } else {
        uint32_t bits;
        std::memcpy(&bits, f, sizeof bits);
        e["floatBits"] = bits;
      }
    } else {
      PutText(e, "string", std::get<std::string>(value));
    }
    entries.push_back(std::move(e));
  }
  json doc = json::object();
  doc["version"] = kFileVersion;
  doc["entries"] = std::move(entries);
  return doc.dump();
}

// Parses a whole store file; false with a reason when anything in it is not as written.
bool Parse(const std::string& text, std::map<std::string, PrefStore::Value>& out, std::string& why) {
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) return why = "not JSON", false;
  if (!doc.is_object()) return why = "not an object", false;
  auto version = doc.find("version");
  if (version == doc.end() || !version->is_number_integer()) return why = "no version", false;
  if (version->get<int64_t>() != kFileVersion)
    return why = "unknown version " + std::to_string(version->get<int64_t>()), false;
  auto entries = doc.find("entries");
  if (entries == doc.end() || !entries->is_array()) return why = "no entries", false;
  for (const json& e : *entries) {
    std::string key;
    if (!e.is_object() || !GetText(e, "key", key)) return why = "bad entry key", false;
    if (auto i = e.find("int"); i != e.end()) {
      if (!i->is_number_integer()) return why = "bad int", false;
      // An unsigned value past INT64_MAX would read back as a small negative number.
      if (i->is_number_unsigned() && i->get<uint64_t>() > INT32_MAX) return why = "int out of range", false;
      int64_t v = i->get<int64_t>();
      if (v < INT32_MIN || v > INT32_MAX) return why = "int out of range", false;
      out[key] = static_cast<int32_t>(v);
    } else if (auto f = e.find("float"); f != e.end()) {
      if (!f->is_number()) return why = "bad float", false;
      out[key] = f->get<float>();
    } else if (auto b = e.find("floatBits"); b != e.end()) {
      if (!b->is_number_unsigned() || b->get<uint64_t>() > UINT32_MAX) return why = "bad float bits", false;
      uint32_t bits = b->get<uint32_t>();
      float v;
      std::memcpy(&v, &bits, sizeof v);
      out[key] = v;
    } else {
      std::string s;
      if (!GetText(e, "string", s)) return why = "entry without a value", false;
      out[key] = std::move(s);
    }
  }
  return true;
}

std::string Errno() {
  return std::strerror(errno);
}

// The whole file, or false with what failed (open or read: permissions, a folder in its place,
// an I/O error). Such a file was never read: it says nothing about its contents.
bool ReadWhole(const std::string& path, std::string& out, std::string& failure) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failure = Errno(), false;
  out.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failure = Errno();
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool SyncFolder(const fs::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Moves a bad store file aside under a name no earlier backup has taken.
void KeepAside(const std::string& path) {
  std::string base = path + ".corrupt-" + std::to_string(WallClock::NowUnixSeconds());
  std::string target = base;
  std::error_code ec;
  for (int n = 1; fs::exists(target, ec) || fs::is_symlink(target, ec); ++n)
    target = base + "-" + std::to_string(n);
  fs::rename(path, target, ec);
  if (ec) {
    Log::Error("Preference file could not be kept aside: " + ec.message());
  } else {
    Log::Error("Preference file kept aside as " + target);
  }
}

// Writes data to path atomically: temporary file, fsync, rename, folder fsync. "" on success,
// otherwise what failed.
std::string WriteAtomically(const std::string& path, const std::string& tmp, const std::string& data,
                            std::string& warning) {
  fs::path folder = fs::path(path).parent_path();
  std::error_code ec;
  if (!folder.empty() && !fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) return "cannot create the folder: " + ec.message();
  }
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot create a file in it: " + Errno();
  bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
  std::string failure = ok ? "" : Errno();
  if (::close(fd) != 0 && ok) ok = false, failure = Errno();
  if (!ok) {
    ::unlink(tmp.c_str());
    return "cannot write a file in it: " + failure;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    failure = Errno();
    ::unlink(tmp.c_str());
    return "cannot replace the store file: " + failure;
  }
  // The rename is only durable once the folder entry is on disk.
  if (!SyncFolder(folder)) warning = "Preference store: cannot sync the folder: " + Errno();
  return "";
}

std::string FolderOf(const std::string& path) {
  fs::path folder = fs::path(path).parent_path();
  return folder.empty() ? "." : folder.string();
}

}  // namespace

// The write state, shared by the main thread and the writer thread (under m). Without a thread
// the main thread uses it alone.
struct PrefStore::Writer {
  struct Job {
    std::string path, tmp;
    std::map<std::string, Value> values;
  };

  std::mutex m;
  std::condition_variable work;  // to the writer: a job, or stop
  std::condition_variable done;  // to waiters: a write ended, well or not
  std::thread thread;
  bool running = false, stop = false;
  bool hasJob = false;
  bool busy = false;  // the writer holds a job outside the lock: its outcome is still to come
  Job job;
  uint64_t handed = 0;      // generation of the newest snapshot handed over
  uint64_t written = 0;     // newest generation on disk
  uint64_t failedGen = 0;   // newest generation whose write failed at least once
  uint64_t countedGen = 0;  // newest failed generation counted in failedWrites
  int failedWrites = 0;
  bool failing = false;
  std::vector<std::pair<LogLevel, std::string>> said;  // for the main thread's log
  std::atomic<bool> hasSaid{false};
  std::atomic<bool> wrote{false};  // a write reached the file since the last DeliverLog

  ~Writer() { Join(); }

  void Join() {
    {
      std::lock_guard<std::mutex> lock(m);
      stop = true;
    }
    work.notify_all();
    if (thread.joinable()) thread.join();
    running = false;
    stop = false;
  }

  void Say(LogLevel level, std::string text) {
    said.emplace_back(level, std::move(text));
    hasSaid = true;
  }

  // Records the outcome of writing generation gen; called under m.
  void Note(uint64_t gen, const std::string& path, const std::string& failure) {
    if (failure.empty()) {
      written = std::max(written, gen);
      wrote = true;
      if (failing) Say(LogLevel::Info, "Preference store: saving works again in " + FolderOf(path));
      failing = false;
    } else {
      failedGen = std::max(failedGen, gen);
      if (gen > countedGen) ++failedWrites, countedGen = gen;
      // Said once while it keeps failing: a read-only folder fails every save.
      if (!failing)
        Say(LogLevel::Error, "Preference store: progress cannot be saved in " + FolderOf(path) + " (" +
                                 failure + "); the game goes on in memory");
      failing = true;
    }
    done.notify_all();
  }

  void Loop() {
    using namespace std::chrono_literals;
    std::unique_lock<std::mutex> lock(m);
    auto pause = 50ms;
    for (;;) {
      work.wait(lock, [&] { return stop || hasJob; });
      if (!hasJob) return;  // stopped with nothing left to write
      Job j = std::move(job);
      hasJob = false;
      busy = true;
      const uint64_t gen = handed;
      lock.unlock();
      std::string warning;
      std::string failure = WriteAtomically(j.path, j.tmp, Serialise(j.values), warning);
      lock.lock();
      if (!warning.empty()) Say(LogLevel::Warning, warning);
      busy = false;
      Note(gen, j.path, failure);
      if (failure.empty()) {
        pause = 50ms;
        continue;
      }
      // Try the same snapshot again unless a newer one came meanwhile; on stop, give up.
      if (stop) return;
      if (!hasJob) job = std::move(j), hasJob = true;
      work.wait_for(lock, pause, [&] { return stop || handed != gen; });
      pause = std::min<std::chrono::milliseconds>(pause * 2, 2000ms);
    }
  }
};

PrefStore::PrefStore() : writer_(std::make_unique<Writer>()) {}
PrefStore::~PrefStore() = default;
PrefStore::PrefStore(PrefStore&&) noexcept = default;
PrefStore& PrefStore::operator=(PrefStore&&) noexcept = default;

std::string PrefStore::TempPath() const {
  return path_ + ".tmp";
}

void PrefStore::Open(const std::string& path) {
  path_ = path;
  values_.clear();
  dirty_ = false;
  unreadable_ = false;
  {
    Writer& w = W();
    std::lock_guard<std::mutex> lock(w.m);
    w.failedWrites = 0;
    w.failing = false;
  }
  std::error_code ec;
  // A temporary file left by a flush that never finished is garbage: the real file is intact.
  if (fs::exists(TempPath(), ec)) {
    Log::Warning("Preference store: removing an unfinished temporary file");
    fs::remove(TempPath(), ec);
  }
  std::string text, failure;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return;  // none yet
    failure = Errno();  // cannot even tell whether it is there (a folder on the way is shut)
  }
  if (failure.empty() && ReadWhole(path, text, failure)) {
    std::string why;
    std::map<std::string, Value> loaded;
    if (Parse(text, loaded, why)) {
      values_ = std::move(loaded);
      return;
    }
    Log::Error("Preference file is unreadable (" + why + "): " + path);
    KeepAside(path);
    return;
  }
  // Not damaged, only out of reach: left where it is and never written over, so that the
  // player's progress is there again once it can be read.
  unreadable_ = true;
  Log::Error("Preference file cannot be opened (" + failure + "): " + path +
             "; it is left as it is and the game goes on in memory without saving");
}

void PrefStore::SetInt(const std::string& key, int32_t value) {
  values_[key] = value;
  Changed();
}
void PrefStore::SetFloat(const std::string& key, float value) {
  values_[key] = value;
  Changed();
}
void PrefStore::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
  Changed();
}

int32_t PrefStore::GetInt(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return 0;
  auto* v = std::get_if<int32_t>(&it->second);
  return v ? *v : 0;
}

float PrefStore::GetFloat(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return 0.0f;
  auto* v = std::get_if<float>(&it->second);
  return v ? *v : 0.0f;
}

std::string PrefStore::GetString(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return "";
  auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : "";
}

bool PrefStore::HasKey(const std::string& key) const {
  return values_.count(key) > 0;
}
std::optional<PrefStore::Value> PrefStore::Get(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}
void PrefStore::Set(const std::string& key, const Value& value) {
  values_[key] = value;
  Changed();
}
void PrefStore::DeleteKey(const std::string& key) {
  values_.erase(key);
  Changed();
}
void PrefStore::DeleteAll() {
  values_.clear();
  Changed();
}

PrefStore::Writer& PrefStore::W() {
  if (!writer_) writer_ = std::make_unique<Writer>();  // a moved-from store
  return *writer_;
}

void PrefStore::DeliverLog() {
  if (!writer_) return;
  if (writer_->hasSaid) {
    std::vector<std::pair<LogLevel, std::string>> said;
    {
      std::lock_guard<std::mutex> lock(writer_->m);
      said.swap(writer_->said);
      writer_->hasSaid = false;
    }
    for (auto& [level, text] : said) Log::Write(level, text);
  }
  if (writer_->wrote.exchange(false) && onWritten_) onWritten_();
}

void PrefStore::CheckFolder() {
  if (path_.empty()) return;
  fs::path folder = fs::path(path_).parent_path();
  std::error_code ec;
  std::string failure;
  if (!folder.empty() && !fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) failure = "cannot create the folder: " + ec.message();
  }
  if (failure.empty() && ::access(FolderOf(path_).c_str(), W_OK | X_OK) != 0)
    failure = "cannot write in it: " + Errno();
  if (failure.empty()) return;
  Writer& w = W();
  {
    std::lock_guard<std::mutex> lock(w.m);
    int failed = w.failedWrites;
    uint64_t counted = w.countedGen;
    w.Note(0, path_, failure);
    w.failedWrites = failed, w.countedGen = counted;  // nothing was lost yet
  }
  DeliverLog();
}

int PrefStore::FailedWrites() {
  DeliverLog();
  Writer& w = W();
  std::lock_guard<std::mutex> lock(w.m);
  return w.failedWrites;
}

bool PrefStore::WriterRunning() const {
  return writer_ && writer_->running;
}

bool PrefStore::Flush() {
  if (path_.empty()) return true;  // in memory only
  if (unreadable_) return false;   // the file there is the player's: not ours to replace
  Writer& w = W();
  bool ok;
  if (w.running) {
    std::lock_guard<std::mutex> lock(w.m);
    if (dirty_) {
      // The newest snapshot replaces one not yet taken: only the latest state matters.
      w.job = {path_, TempPath(), values_};
      w.hasJob = true;
      ++w.handed;
      dirty_ = false;
      w.work.notify_one();
    }
    ok = !w.failing;
  } else {
    if (dirty_) {
      std::string warning;
      std::string failure = WriteAtomically(path_, TempPath(), Serialise(values_), warning);
      std::lock_guard<std::mutex> lock(w.m);
      if (!warning.empty()) w.Say(LogLevel::Warning, warning);
      ++w.handed;
      w.Note(w.handed, path_, failure);
      if (failure.empty()) dirty_ = false;
    }
    std::lock_guard<std::mutex> lock(w.m);
    ok = !w.failing || w.written == w.handed;
  }
  DeliverLog();
  return ok;
}

bool PrefStore::FlushAndWait(double timeoutSeconds) {
  if (!Flush() && unreadable_) return false;
  if (path_.empty()) return true;
  Writer& w = W();
  bool ok;
  {
    std::unique_lock<std::mutex> lock(w.m);
    const uint64_t want = w.handed;
    // A failed snapshot settles the wait only while no retry of it is under way: a retry that
    // is writing now may still succeed, and its outcome is the answer.
    auto settled = [&] { return w.written >= want || (w.failedGen >= want && !w.busy); };
    if (!w.done.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), settled)) {
      char secs[32];
      std::snprintf(secs, sizeof secs, "%.1f", timeoutSeconds);
      w.Say(LogLevel::Warning,
            std::string("Preference store: a save took longer than ") + secs + " s; still writing");
    }
    ok = w.written >= want && !dirty_;
  }
  DeliverLog();
  return ok;
}

void PrefStore::StartWriter() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // No threads in this build: Flush writes on the calling thread, into a file system held in
  // memory, which costs the frame little.
  return;
#endif
  Writer& w = W();
  if (w.running) return;
  w.running = true;
  w.thread = std::thread([&w] { w.Loop(); });
}

bool PrefStore::StopWriter(double timeoutSeconds) {
  bool ok = FlushAndWait(timeoutSeconds);
  if (writer_) writer_->Join();
  DeliverLog();
  return ok;
}

PrefStore& PrefStore::Shared() {
  static PrefStore store;
  return store;
}

void PrefStore::ResetShared() {
  Shared() = PrefStore();
}

}  // namespace eng

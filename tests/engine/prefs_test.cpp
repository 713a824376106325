// The preference store: typed round trips, crash safety of Flush, and recovery from bad files.
#include "engine/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <thread>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/time.h"
#include "support/test_env.h"

namespace fs = std::filesystem;
using eng::PrefStore;

namespace {

uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

std::vector<fs::path> Backups(const fs::path& folder) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(PrefStore, EveryKindRoundTripsWithAnyBytes) {
  qmtest::TempDir dir;
  const std::string weird("k\0\xff\xfe\"\\\n\xc3", 9);  // NUL, invalid UTF-8, quotes, a cut sequence
  struct Case {
    std::string key;
    PrefStore::Value value;
  } cases[] = {
      {"int.max", std::numeric_limits<int32_t>::max()},
      {"int.min", std::numeric_limits<int32_t>::min()},
      {"float.small", 1.17549435e-38f},
      {"float.third", 1.0f / 3.0f},
      {"float.negzero", -0.0f},
      {"float.inf", std::numeric_limits<float>::infinity()},
      {"float.nan", std::numeric_limits<float>::quiet_NaN()},
      {"str.empty", std::string()},
      {"str.unicode", std::string("caf\xc3\xa9 \xf0\x9f\x8d\x93")},
      {"str.bytes", weird},
      {weird, std::string("value under a key of raw bytes")},
      {"", 7},
  };
  {
    PrefStore s;
    s.Open(dir.File("prefs.json"));
    for (auto& c : cases) {
      if (auto* i = std::get_if<int32_t>(&c.value)) s.SetInt(c.key, *i);
      if (auto* f = std::get_if<float>(&c.value)) s.SetFloat(c.key, *f);
      if (auto* t = std::get_if<std::string>(&c.value)) s.SetString(c.key, *t);
    }
    ASSERT_TRUE(s.Flush());
  }
  eng::LogCapture log;
  PrefStore r;
  r.Open(dir.File("prefs.json"));
  EXPECT_FALSE(log.Contains(eng::LogLevel::Error, ""));
  ASSERT_EQ(r.Values().size(), std::size(cases));
  for (auto& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(r.HasKey(c.key));
    const auto& got = r.Values().at(c.key);
    ASSERT_EQ(got.index(), c.value.index());
    if (auto* f = std::get_if<float>(&c.value))
      EXPECT_EQ(Bits(std::get<float>(got)), Bits(*f));  // exact bits: -0, NaN, infinity
    else
      EXPECT_EQ(got, c.value);
  }
}

TEST(PrefStore, AbsentOrOtherKindReadsAsZero) {
  PrefStore s;
  s.SetInt("i", 5);
  s.SetFloat("f", 2.5f);
  s.SetString("s", "x");
  EXPECT_EQ(s.GetInt("missing"), 0);
  EXPECT_EQ(s.GetFloat("missing"), 0.0f);
  EXPECT_EQ(s.GetString("missing"), "");
  EXPECT_EQ(s.GetInt("s"), 0);
  EXPECT_EQ(s.GetFloat("i"), 0.0f);
  EXPECT_EQ(s.GetString("f"), "");
  s.DeleteKey("i");
  EXPECT_FALSE(s.HasKey("i"));
  s.DeleteAll();
  EXPECT_TRUE(s.Values().empty());
  EXPECT_TRUE(s.Flush());  // in memory only: nothing to write, not a failure
}

// Kills a child in the middle of flushing, many times: the file on disk must always load as
// exactly one of the two contents the child alternates between. With the writer thread the
// child hands snapshots over as fast as it can and the writer is killed mid-write. The kill comes
// at a random moment after the child says it has loaded the file, so it lands among the saves and
// not in the loading (which, for a big file under the sanitizers, took most of the window).
void KillDuringFlushes(bool writer) {
  qmtest::TempDir dir;
  const std::string path = dir.File("prefs.json");
  auto fill = [](PrefStore& s, char variant) {
    s.DeleteAll();
    for (int i = 0; i < 1000; ++i) {
      s.SetString("key" + std::to_string(i), std::string(200, variant));
      s.SetInt("n" + std::to_string(i), variant * 1000 + i);
    }
    if (variant == 'b') s.SetFloat("only.in.b", 0.5f);
  };
  PrefStore a, b;
  fill(a, 'a');
  fill(b, 'b');
  PrefStore first;
  first.Open(path);
  fill(first, 'a');
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(first.Flush());
  auto flushMicros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();

  eng::Random rng(2024);
  int sawA = 0, sawB = 0;
  for (int round = 0; round < 60; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(ready[0]);
      eng::Log::SetConsoleEnabled(false);
      PrefStore s;
      s.Open(path);
      if (writer) s.StartWriter();
      if (write(ready[1], "r", 1) != 1) _exit(4);
      auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (std::chrono::steady_clock::now() < end) {
        fill(s, 'b');
        s.Flush();
        fill(s, 'a');
        s.Flush();
      }
      _exit(0);
    }
    close(ready[1]);
    char r = 0;
    ASSERT_EQ(read(ready[0], &r, 1), 1) << "round " << round;
    close(ready[0]);
    std::this_thread::sleep_for(
        std::chrono::microseconds(rng.Range(0, static_cast<int>(flushMicros * 6 + 2000))));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

    eng::LogCapture log;
    PrefStore check;
    check.Open(path);
    ASSERT_FALSE(log.Contains(eng::LogLevel::Error, "")) << "round " << round;
    bool isA = check.Values() == a.Values(), isB = check.Values() == b.Values();
    ASSERT_TRUE(isA || isB) << "round " << round << ": torn file with " << check.Values().size() << " keys";
    (isA ? sawA : sawB)++;
  }
  EXPECT_TRUE(Backups(dir.Path()).empty());
  EXPECT_EQ(sawA + sawB, 60);
}

TEST(PrefStore, KilledDuringFlushLeavesOldOrNewFile) {
  KillDuringFlushes(false);
}

TEST(PrefStore, KilledWhileTheWriterWritesLeavesOldOrNewFile) {
  KillDuringFlushes(true);
}

// The child counts up, saving each step; every step it acknowledges through a pipe was
// confirmed by FlushAndWait. However soon after an acknowledgement it is killed, the file holds
// that step or a later one.
TEST(PrefStore, KillRightAfterAnAcknowledgedFlushLosesNothing) {
  qmtest::TempDir dir;
  const std::string path = dir.File("prefs.json");
  eng::Random rng(77);
  int rounds = 0;
  for (int round = 0; round < 30; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      eng::Log::SetConsoleEnabled(false);
      PrefStore s;
      s.Open(path);
      s.StartWriter();
      int32_t step = s.GetInt("step");
      for (;;) {
        ++step;
        s.SetInt("step", step);
        s.SetString("pad", std::string(static_cast<size_t>(step % 5000), 'p'));
        // Saves between the confirmed ones are handed over and may be coalesced.
        if (step % 3 != 0) {
          s.Flush();
          continue;
        }
        if (!s.FlushAndWait()) _exit(3);
        if (write(fds[1], &step, sizeof step) != sizeof step) _exit(4);
      }
    }
    close(fds[1]);
    // Let a few acknowledgements through, then kill at once after the latest one.
    int32_t acked = -1, got;
    int wanted = rng.Range(1, 40);
    for (int n = 0; n < wanted && read(fds[0], &got, sizeof got) == sizeof got; ++n) acked = got;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << " status " << status;
    while (read(fds[0], &got, sizeof got) == sizeof got) acked = got;  // sent before the kill
    close(fds[0]);
    ASSERT_GT(acked, 0) << "round " << round;

    PrefStore check;
    check.Open(path);
    // Later, unconfirmed steps may or may not have landed.
    ASSERT_GE(check.GetInt("step"), acked) << "round " << round;
    ++rounds;
  }
  EXPECT_EQ(rounds, 30);
}

// Many snapshots handed over in a burst, most of them coalesced: the file ends with the newest.
TEST(PrefStore, WriterEndsWithTheNewestSnapshot) {
  qmtest::TempDir dir;
  PrefStore s;
  s.Open(dir.File("prefs.json"));
  s.StartWriter();
  EXPECT_TRUE(s.WriterRunning());
  for (int i = 1; i <= 500; ++i) {
    s.SetInt("n", i);
    s.SetInt("twice", 2 * i);
    ASSERT_TRUE(s.Flush());
  }
  ASSERT_TRUE(s.FlushAndWait());
  PrefStore r;
  r.Open(dir.File("prefs.json"));
  EXPECT_EQ(r.GetInt("n"), 500);
  EXPECT_EQ(r.GetInt("twice"), 1000);
  // Nothing changed since: a further wait writes nothing and is at once true.
  auto mtime = fs::last_write_time(dir.File("prefs.json"));
  EXPECT_TRUE(s.FlushAndWait());
  EXPECT_EQ(fs::last_write_time(dir.File("prefs.json")), mtime);
  EXPECT_TRUE(s.StopWriter());
  EXPECT_FALSE(s.WriterRunning());
  s.SetInt("n", 501);  // without the writer a flush writes on this thread again
  EXPECT_TRUE(s.Flush());
  r.Open(dir.File("prefs.json"));
  EXPECT_EQ(r.GetInt("n"), 501);
}

// A write that fails is said once, never confirmed, and retried by the writer on its own: once
// the folder can be used again the snapshot lands without another save.
TEST(PrefStore, WriterRetriesAFailedWriteAndNeverConfirmsIt) {
  qmtest::TempDir dir;
  qmtest::WriteFile(dir.Path() / "blocked", "x");
  eng::LogCapture log;
  PrefStore s;
  s.Open(dir.File("blocked") + "/prefs.json");  // its folder is a file for now
  s.StartWriter();
  s.SetInt("gold", 900);
  s.Flush();
  EXPECT_FALSE(s.FlushAndWait());
  EXPECT_FALSE(s.Flush());  // still failing
  EXPECT_EQ(s.FailedWrites(), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a few retries
  s.DeliverLog();
  EXPECT_EQ(log.Count("progress cannot be saved in " + dir.File("blocked")), 1);
  EXPECT_EQ(s.FailedWrites(), 1);  // one snapshot, however often retried
  fs::remove(dir.Path() / "blocked");
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(dir.Path() / "blocked/prefs.json") && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(s.FlushAndWait());
  EXPECT_TRUE(log.Contains(eng::LogLevel::Info, "saving works again"));
  PrefStore r;
  r.Open(dir.File("blocked") + "/prefs.json");
  EXPECT_EQ(r.GetInt("gold"), 900);
}

TEST(PrefStore, BadFileIsKeptAsideAndStoreStartsEmpty) {
  const std::string bad[] = {
      "",
      "{\"version\":1,\"entries\":[{\"key\":\"a\",\"int\":1}",  // cut short
      "[1,2,3]",
      "{\"entries\":[]}",
      "{\"version\":99,\"entries\":[]}",
      "{\"version\":1,\"entries\":[{\"key\":\"a\"}]}",
      "{\"version\":1,\"entries\":[{\"key\":\"a\",\"int\":4294967296}]}",
      // Past INT64_MAX: once read back as -1.
      "{\"version\":1,\"entries\":[{\"key\":\"a\",\"int\":18446744073709551615}]}",
      "{\"version\":1,\"entries\":[{\"keyHex\":\"zz\",\"int\":1}]}",
      std::string("\x00\x01\x02garbage", 10),
  };
  // A fixed clock gives every backup the same time stamp: none may overwrite another.
  eng::WallClock::SetSource([] { return eng::WallClock::kUnixEpochTicks + 1'700'000'000LL * 10'000'000; });
  qmtest::TempDir dir;
  const fs::path path = dir.Path() / "prefs.json";
  for (size_t i = 0; i < std::size(bad); ++i) {
    SCOPED_TRACE(i);
    qmtest::WriteFile(path, bad[i]);
    eng::LogCapture log;
    PrefStore s;
    s.Open(path.string());
    EXPECT_TRUE(s.Values().empty());
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "unreadable"));
    EXPECT_FALSE(fs::exists(path));
    auto backups = Backups(dir.Path());
    ASSERT_EQ(backups.size(), i + 1);
    // The store still works: a flush writes a good file that loads again.
    s.SetInt("fresh", 1);
    ASSERT_TRUE(s.Flush());
    PrefStore again;
    again.Open(path.string());
    EXPECT_EQ(again.GetInt("fresh"), 1);
  }
  // Every original text is still there, byte for byte.
  std::multiset<std::string> kept, expected(std::begin(bad), std::end(bad));
  for (auto& p : Backups(dir.Path())) kept.insert(qmtest::ReadFile(p));
  EXPECT_EQ(kept, expected);
  eng::WallClock::SetSource(nullptr);
}

// A file that cannot be opened is not damaged: it stays where it is, byte for byte, is said
// once, and the store goes on in memory without ever writing over it. Root reads any file
// whatever its permissions, so each case runs in a forked child, which gives up root (to the
// user nobody) for the cases that rely on permissions.
TEST(PrefStore, AFileThatCannotBeOpenedIsLeftAloneAndNeverWrittenOver) {
  const std::string good = [] {
    qmtest::TempDir d;
    PrefStore s;
    s.Open(d.File("p.json"));
    s.SetInt("gold", 900);
    s.Flush();
    return qmtest::ReadFile(d.Path() / "p.json");
  }();
  struct Case {
    const char* what;
    bool asNobody;
    std::function<fs::path(const fs::path&)> make;  // returns the store's path
  } cases[] = {
      {"a folder in its place", false,
       [](const fs::path& dir) {
         qmtest::WriteFile(dir / "prefs.json/inside", "kept");
         return dir / "prefs.json";
       }},
      {"no read permission", true,
       [&](const fs::path& dir) {
         qmtest::WriteFile(dir / "prefs.json", good);
         fs::permissions(dir / "prefs.json", fs::perms::owner_write);
         // A folder anyone may write in: a store that tried could replace the file.
         fs::permissions(dir, fs::perms::all);
         return dir / "prefs.json";
       }},
      {"a folder on the way that cannot be searched", true,
       [&](const fs::path& dir) {
         qmtest::WriteFile(dir / "shut/prefs.json", good);
         fs::permissions(dir / "shut", fs::perms::owner_read | fs::perms::owner_write);
         fs::permissions(dir, fs::perms::all);
         return dir / "shut/prefs.json";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qmtest::TempDir dir;
    const fs::path path = c.make(dir.Path());
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      eng::Log::SetConsoleEnabled(false);
      if (c.asNobody && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
      eng::LogCapture log;
      PrefStore s;
      s.Open(path.string());
      if (!s.Values().empty() || !s.Unreadable()) _exit(11);
      if (!log.Contains(eng::LogLevel::Error, "cannot be opened") || log.Entries().size() != 1) _exit(12);
      s.SetInt("gold", 5);
      if (s.Flush()) _exit(13);  // nothing was written: not a success
      s.StartWriter();
      s.SetInt("gold", 6);
      if (s.FlushAndWait(1.0)) _exit(14);
      s.StopWriter(1.0);
      if (s.GetInt("gold") != 6) _exit(15);  // the game plays on in memory
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "10: could not give up root, 11: loaded something, 12: not said once, "
           "13/14: a write said it succeeded, 15: lost the value in memory";
    fs::permissions(path.parent_path(), fs::perms::owner_all);
    ASSERT_TRUE(fs::exists(path)) << "moved away";
    if (fs::is_directory(path)) {
      EXPECT_EQ(qmtest::ReadFile(path / "inside"), "kept");
    } else {
      fs::permissions(path, fs::perms::owner_all);
      EXPECT_EQ(qmtest::ReadFile(path), good);
    }
    EXPECT_TRUE(Backups(path.parent_path()).empty());
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
  }
}

TEST(PrefStore, StaleTemporaryFileIsIgnored) {
  qmtest::TempDir dir;
  const std::string path = dir.File("prefs.json");
  PrefStore s;
  s.Open(path);
  s.SetString("name", "kept");
  ASSERT_TRUE(s.Flush());
  qmtest::WriteFile(s.TempPath(), "{\"version\":1,\"entries\":[{\"key\":\"name\",\"string\":\"half");
  eng::LogCapture log;
  PrefStore r;
  r.Open(path);
  EXPECT_EQ(r.GetString("name"), "kept");
  EXPECT_FALSE(log.Contains(eng::LogLevel::Error, ""));
  EXPECT_FALSE(fs::exists(r.TempPath()));
}

TEST(PrefStore, FlushFailureIsReportedAndMemoryKept) {
  qmtest::TempDir dir;
  qmtest::WriteFile(dir.Path() / "file", "x");
  PrefStore s;
  s.Open(dir.File("file") + "/sub/prefs.json");  // the folder cannot exist: its parent is a file
  s.SetInt("a", 3);
  eng::LogCapture log;
  EXPECT_FALSE(s.Flush());
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "progress cannot be saved in " + dir.File("file") + "/sub"));
  EXPECT_EQ(s.GetInt("a"), 3);
  // Every save of a run fails the same way: said once, counted every time.
  EXPECT_FALSE(s.Flush());
  EXPECT_FALSE(s.Flush());
  EXPECT_EQ(log.Count("progress cannot be saved"), 1);
  EXPECT_EQ(s.FailedWrites(), 3);
  // The folder becomes usable: the next save works, says so, and the data arrives.
  fs::remove(dir.Path() / "file");
  EXPECT_TRUE(s.Flush());
  EXPECT_TRUE(log.Contains(eng::LogLevel::Info, "saving works again"));
  PrefStore r;
  r.Open(s.Path());
  EXPECT_EQ(r.GetInt("a"), 3);
}

TEST(PrefStore, SharedCanBeReset) {
  PrefStore::Shared().SetInt("x", 1);
  PrefStore::ResetShared();
  EXPECT_FALSE(PrefStore::Shared().HasKey("x"));
  EXPECT_TRUE(PrefStore::Shared().Path().empty());
}

// Damaged store files of every shape: Open never crashes, and a file it does not take is moved
// aside unchanged while the store starts empty.
TEST(PrefStore, MutatedFilesLoadOrAreKeptAside) {
  qmtest::TempDir dir;
  const std::string path = dir.File("prefs.json");
  {
    PrefStore s;
    s.Open(path);
    s.SetInt("level", 12);
    s.SetFloat("volume", 0.75f);
    s.SetString("USER_SAVE", "{\"name\":\"x\",\"gold\":300}");
    s.SetString(std::string("\xff", 1), std::string("\xfe\x00", 2));
    ASSERT_TRUE(s.Flush());
  }
  const std::string valid = qmtest::ReadFile(path);
  eng::Random rng(7);
  eng::LogCapture log;
  for (int round = 0; round < 400; ++round) {
    std::string text = valid;
    size_t at = static_cast<size_t>(rng.Range(0, static_cast<int>(text.size())));
    if (rng.Range(0, 2) == 0)
      text[at] = static_cast<char>(rng.Range(0, 256));
    else
      text.resize(at);
    qmtest::WriteFile(path, text);
    size_t before = Backups(dir.Path()).size();
    PrefStore s;
    s.Open(path);
    auto after = Backups(dir.Path());
    if (after.size() == before + 1) {
      EXPECT_TRUE(s.Values().empty());
      bool found = false;
      for (auto& p : after) found = found || qmtest::ReadFile(p) == text;
      EXPECT_TRUE(found) << round;
    } else {
      ASSERT_EQ(after.size(), before) << round;
      EXPECT_TRUE(fs::exists(path));
    }
  }
}

// The written hook (a browser copies the file to its own storage there) runs after each write
// that reached the file, on the main thread: not for a flush with nothing new, not for a write
// that failed, and with the writer thread once the write has landed.
TEST(PrefStore, WrittenHookFollowsWritesThatReachedTheFile) {
  qmtest::TempDir dir;
  qmtest::WriteFile(dir.Path() / "blocked", "x");
  struct Case {
    const char* name;
    bool writer;
  };
  for (const Case& c : {Case{"on the calling thread", false}, Case{"with the writer thread", true}}) {
    SCOPED_TRACE(c.name);
    PrefStore s;
    s.Open(dir.File(std::string("prefs-") + (c.writer ? "w" : "s") + ".json"));
    int calls = 0;
    std::thread::id caller;
    s.SetOnWritten([&] { ++calls, caller = std::this_thread::get_id(); });
    if (c.writer) s.StartWriter();
    s.SetInt("gold", 5);
    ASSERT_TRUE(s.FlushAndWait());
    s.DeliverLog();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(caller, std::this_thread::get_id());
    ASSERT_TRUE(s.FlushAndWait());  // nothing changed: nothing written, no call
    EXPECT_EQ(calls, 1);
    s.SetInt("gold", 6);
    ASSERT_TRUE(s.FlushAndWait());
    s.DeliverLog();
    EXPECT_EQ(calls, 2);
    s.StopWriter();
  }
  PrefStore failing;
  failing.Open(dir.File("blocked") + "/prefs.json");  // its folder is a file
  int calls = 0;
  failing.SetOnWritten([&] { ++calls; });
  failing.SetInt("gold", 5);
  eng::LogCapture log;
  EXPECT_FALSE(failing.Flush());
  failing.DeliverLog();
  EXPECT_EQ(calls, 0);
}

// Logging at three levels with replaceable sinks, so tests can read what was said.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogEntry {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  // Adds a sink; returns an id for RemoveSink. The default sink prints to stderr.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  // Drops or restores the built-in stderr sink (tests keep the console quiet).
  static void SetConsoleEnabled(bool enabled);
  // Messages below this level are dropped before they reach any sink.
  static void SetMinLevel(LogLevel level);
};

// Collects every log line while it lives; the tests' way of reading the log.
class LogCapture {
 public:
  explicit LogCapture(bool silenceConsole = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return entries_; }
  bool Contains(std::string_view fragment) const;
  bool Contains(LogLevel level, std::string_view fragment) const;
  int Count(std::string_view fragment) const;
  void Clear() { entries_.clear(); }

 private:
  std::vector<LogEntry> entries_;
  int sinkId_ = -1;
  bool silenced_ = false;
};

}  // namespace eng

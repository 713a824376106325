// The script runner.
#include "engine/script.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "engine/components.h"

namespace eng {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string Unquote(std::string_view s) {
  s = Trim(s);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return std::string(s);
}

// The next word, or a "quoted phrase"; rest keeps what follows.
std::string NextToken(std::string_view& rest) {
  rest = Trim(rest);
  if (rest.empty()) return "";
  size_t end;
  if (rest.front() == '"') {
    end = rest.find('"', 1);
    end = end == std::string_view::npos ? rest.size() : end + 1;
  } else {
    end = rest.find_first_of(" \t");
    if (end == std::string_view::npos) end = rest.size();
  }
  std::string token = Unquote(rest.substr(0, end));
  rest = rest.substr(end);
  return token;
}

// More than any test needs; a typo such as "wait 1e9" would otherwise run for days.
constexpr double kMaxWaitSeconds = 3600;
constexpr int kMaxFrames = 216000;  // an hour of fixed frames

bool ParseDouble(const std::string& s, double& out) {
  std::istringstream in(s);
  in >> out;
  return in && in.eof() && out >= 0;
}

bool ParseInt(const std::string& s, int& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::string Quote(const std::string& s) {
  return "\"" + s + "\"";
}

}  // namespace

ScriptResult ScriptRunner::RunFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {false, path + ": cannot read the script", 0};
  std::ostringstream ss;
  ss << in.rdbuf();
  return Run(ss.str(), path);
}

ScriptResult ScriptRunner::Run(const std::string& text, const std::string& label) {
  ScriptResult result;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::string_view body = Trim(line);
    if (body.empty() || body.front() == '#') continue;
    std::string failure = RunCommand(std::string(body));
    ++result.commands;
    if (!failure.empty()) {
      result.ok = false;
      result.message = label + ":" + std::to_string(number) + ": " + std::string(body) + ": " + failure;
      return result;
    }
  }
  return result;
}

std::string ScriptRunner::RunCommand(const std::string& line) {
  std::string_view rest = line;
  std::string cmd = NextToken(rest);
  World& world = driver_.GetEngine().GetWorld();

  if (cmd == "tap") {
    std::string path = NextToken(rest);
    if (path.empty()) return "tap needs a node path";
    auto r = driver_.Tap(path);
    return r.reached ? "" : r.message;
  }
  if (cmd == "wait") {
    double s;
    if (!ParseDouble(Unquote(rest), s) || s > kMaxWaitSeconds)
      return "wait needs a number of seconds (at most 3600)";
    driver_.Seconds(s);
    return "";
  }
  if (cmd == "frames") {
    int n;
    if (!ParseInt(Unquote(rest), n) || n < 0 || n > kMaxFrames)
      return "frames needs a whole number (at most 216000)";
    driver_.Frames(n);
    return "";
  }
  if (cmd == "key") {
    using T = InputEvent::Type;
    static const std::pair<const char*, T> keys[] = {
        {"back", T::BackKey},      {"up", T::NavigateUp},       {"down", T::NavigateDown},
        {"left", T::NavigateLeft}, {"right", T::NavigateRight}, {"enter", T::KeyEnter},
        {"space", T::Activate},    {"blur", T::FocusLost},      {"focus", T::FocusGained}};
    std::string name = Unquote(rest);
    for (const auto& [word, type] : keys)
      if (name == word) {
        driver_.Key(type);
        return "";
      }
    // A letter or function key, with "ctrl+" for Control: "p", "f1", "ctrl+q".
    bool ctrl = name.rfind("ctrl+", 0) == 0;
    std::string key = ctrl ? name.substr(5) : name;
    bool letter = key.size() == 1 && key[0] >= 'a' && key[0] <= 'z';
    int fn = 0;
    bool function = key.size() >= 2 && key[0] == 'f' && ParseInt(key.substr(1), fn) && fn >= 1 && fn <= 12;
    if (letter || function) {
      driver_.Press(key, ctrl);
      return "";
    }
    return "unknown key " + Quote(name) +
           " (back, up, down, left, right, enter, space, blur, focus, a letter, f1..f12, ctrl+ a letter)";
  }
  if (cmd == "screenshot") {
    std::string file = Unquote(rest);
    if (file.empty()) return "screenshot needs a file name";
    if (!driver_.GetEngine().GetPlatform().GetRenderer().SavePng(file))
      return "could not write " + file + " (screenshots need the offscreen renderer)";
    return "";
  }
  if (cmd == "expect-log") {
    std::string want = Unquote(rest);
    if (want.empty()) return "expect-log needs a text";
    return log_.Contains(want) ? "" : "expected the log to contain " + Quote(want) + " but it does not";
  }
  if (cmd == "expect") {
    std::string path = NextToken(rest);
    std::string what = NextToken(rest);
    std::string want = Unquote(rest);
    if (path.empty() || what.empty()) return "expect needs a path, a property and a value";
    Node* node = world.Find(path);
    auto boolean = [&](bool actual) -> std::string {
      if (want != "true" && want != "false") return "expected value must be true or false";
      std::string got = actual ? "true" : "false";
      return got == want ? "" : "expected " + want + " but was " + got;
    };
    if (what == "exists") return boolean(node != nullptr);
    if (!node) return "no node at " + path;
    if (what == "active") return boolean(node->ActiveInHierarchy());
    if (what == "focused")
      return boolean(driver_.GetEngine().Input().FocusVisible() &&
                     driver_.GetEngine().Input().Focused() == node);
    if (what == "text") {
      std::string got = Driver::TextOf(node);
      return got == want ? "" : "expected " + Quote(want) + " but was " + Quote(got);
    }
    if (what == "sorting") {
      int w;
      if (!ParseInt(want, w)) return "expected sorting order must be a whole number";
      int got = Canvas::SortingOrderOf(node);
      return got == w ? "" : "expected " + want + " but was " + std::to_string(got);
    }
    return "unknown property " + what + " (text, active, focused, exists or sorting)";
  }
  return "unknown command " + Quote(cmd);
}

}  // namespace eng

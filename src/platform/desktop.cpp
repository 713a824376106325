// xdg-open without a shell, and the machine's name and system from /sys and /etc/os-release.
#include "platform/desktop.h"

#include <signal.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/log.h"

extern char** environ;

namespace qm {

DesktopUrlOpener::~DesktopUrlOpener() {
  Reap(false);
}

void DesktopUrlOpener::Reap(bool wait) {
  auto now = std::chrono::steady_clock::now();
  bool failed = false;
  children_.erase(
      std::remove_if(children_.begin(), children_.end(),
                     [&](const Child& child) {
                       int status = 0;
                       pid_t r = waitpid(child.pid, &status, wait ? 0 : WNOHANG);
                       if (r == 0) return false;  // still running
                       // An opener that gives up does so at once; a browser it ran
                       // in the foreground may end with any code much later.
                       bool early = now - child.started < kFailureWindow;
                       if (r == child.pid && early && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
                         failed = true;
                       return true;  // done, or not ours any more
                     }),
      children_.end());
  if (failed) {
    eng::Log::Warning(program_ + " could not open the address");
    if (onFailed) onFailed();
  }
}

bool DesktopUrlOpener::MayOpenFile(const std::string& path) const {
  return IsRegularFileInside(path, filesFolder_);
}

void DesktopUrlOpener::WaitAll() {
  Reap(true);
}

void DesktopUrlOpener::Poll() {
  if (!children_.empty()) Reap(false);
}

bool DesktopUrlOpener::Open(const std::string& url) {
  Reap(false);
  if (!IsOpenableUrl(url)) {
    eng::Log::Warning("refused to open an address that is not http, https, mailto or a local file");
    return false;
  }
  if (std::string path = LocalPathOf(url); !path.empty() && !MayOpenFile(path)) {
    eng::Log::Warning("refused to open a local file outside the game's documents");
    return false;
  }
  std::vector<char*> argv = {const_cast<char*>(program_.c_str()), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  int err = posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, argv.data(), environ);
  if (err != 0) {
    eng::Log::Warning("cannot start " + program_ + ": " + std::strerror(err));
    return false;
  }
  children_.push_back({pid, std::chrono::steady_clock::now()});
  eng::Log::Info("opening an address with " + program_);
  return true;
}

namespace {

std::string FirstLine(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return "";
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

// A value of an os-release line, its quotes removed.
std::string OsReleaseValue(const std::string& file, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + "=", 0) != 0) continue;
    std::string v = line.substr(key.size() + 1);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    return v;
  }
  return "";
}

}  // namespace

DesktopDeviceInfo::DesktopDeviceInfo(std::string appVersion, std::string etcDir, std::string dmiDir)
    : appVersion_(std::move(appVersion)), etcDir_(std::move(etcDir)), dmiDir_(std::move(dmiDir)) {}

std::string DesktopDeviceInfo::DeviceName() const {
  std::string vendor = FirstLine(dmiDir_ + "/sys_vendor");
  std::string product = FirstLine(dmiDir_ + "/product_name");
  if (!product.empty())
    return vendor.empty() || product.rfind(vendor, 0) == 0 ? product : vendor + " " + product;
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0 && host[0]) return host;
  return "Linux PC";
}

std::string DesktopDeviceInfo::SystemName() const {
  std::string pretty = OsReleaseValue(etcDir_ + "/os-release", "PRETTY_NAME");
  if (!pretty.empty()) return pretty;
  struct utsname u {};
  if (uname(&u) == 0) return std::string(u.sysname) + " " + u.release;
  return "Linux";
}

}  // namespace qm

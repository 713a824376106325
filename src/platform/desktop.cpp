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
#include <cstring>
#include <fstream>

#include "engine/log.h"

extern char** environ;

namespace qm {

DesktopUrlOpener::~DesktopUrlOpener() {
  Reap(false);
}

void DesktopUrlOpener::Reap(bool wait) {
  children_.erase(std::remove_if(children_.begin(), children_.end(),
                                 [wait](int pid) {
                                   int status = 0;
                                   pid_t r = waitpid(pid, &status, wait ? 0 : WNOHANG);
                                   return r != 0;  // done, or not ours any more
                                 }),
                  children_.end());
}

void DesktopUrlOpener::WaitAll() {
  Reap(true);
}

bool DesktopUrlOpener::Open(const std::string& url) {
  Reap(false);
  if (!IsOpenableUrl(url)) {
    eng::Log::Warning("refused to open an address that is not http, https or mailto");
    return false;
  }
  std::vector<char*> argv = {const_cast<char*>(program_.c_str()), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  int err = posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, argv.data(), environ);
  if (err != 0) {
    eng::Log::Warning("cannot start " + program_ + ": " + std::strerror(err));
    return false;
  }
  children_.push_back(pid);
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

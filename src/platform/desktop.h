// The desktop's device services that the desktop really has: opening addresses with xdg-open,
// and the facts of this machine.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/device_info.h"
#include "platform/url_opener.h"

namespace qm {

// Hands the address to the opener program as its one argument, never through a shell, and
// does not wait for it. Finished openers are reaped on later calls, on Poll and at the end; one
// that ends in failure soon after it started (xdg-open without a browser or mail program) is
// reported through onFailed. A local file is opened only when it is a regular file inside the
// folder given to AllowFilesUnder (the game's documents); without one, none is.
class DesktopUrlOpener : public UrlOpener {
 public:
  explicit DesktopUrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
  ~DesktopUrlOpener() override;
  bool Open(const std::string& url) override;
  void Poll() override;
  void AllowFilesUnder(std::string folder) { filesFolder_ = std::move(folder); }
  // Waits for every opener started so far (tests).
  void WaitAll();
  static constexpr std::chrono::seconds kFailureWindow{20};

 private:
  struct Child {
    int pid;
    std::chrono::steady_clock::time_point started;
  };
  void Reap(bool wait);
  bool MayOpenFile(const std::string& path) const;
  std::string program_, filesFolder_;
  std::vector<Child> children_;
};

class DesktopDeviceInfo : public DeviceInfoService {
 public:
  explicit DesktopDeviceInfo(std::string appVersion, std::string etcDir = "/etc",
                             std::string dmiDir = "/sys/devices/virtual/dmi/id");
  std::string DeviceName() const override;
  std::string SystemName() const override;
  std::string AppVersion() const override { return appVersion_; }

 private:
  std::string appVersion_, etcDir_, dmiDir_;
};

}  // namespace qm

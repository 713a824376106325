// The desktop's device services that the desktop really has: opening addresses with xdg-open,
// and the facts of this machine.
#pragma once

#include <string>
#include <vector>

#include "platform/device_info.h"
#include "platform/url_opener.h"

namespace qm {

// Hands the address to the opener program as its one argument, never through a shell, and
// does not wait for it; finished openers are reaped on later calls and at the end.
class DesktopUrlOpener : public UrlOpener {
 public:
  explicit DesktopUrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
  ~DesktopUrlOpener() override;
  bool Open(const std::string& url) override;
  // Waits for every opener started so far (tests).
  void WaitAll();

 private:
  void Reap(bool wait);
  std::string program_;
  std::vector<int> children_;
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

// Facts about the device and the build, for the contact mail.
#pragma once

#include <string>

namespace qm {

class DeviceInfoService {
 public:
  virtual ~DeviceInfoService() = default;
  virtual std::string DeviceName() const = 0;  // the device's model or host name
  virtual std::string SystemName() const = 0;  // "Debian GNU/Linux 12 (bookworm)"
  virtual std::string AppVersion() const = 0;  // "0.1.0"
};

}  // namespace qm

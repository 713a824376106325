// The desktop's device services for main().
#include "platform/desktop.h"
#include "platform/system_services.h"

namespace qm {

std::unique_ptr<UrlOpener> MakeSystemUrlOpener() {
  return std::make_unique<DesktopUrlOpener>();
}

std::unique_ptr<DeviceInfoService> MakeSystemDeviceInfo(const std::string& appVersion) {
  return std::make_unique<DesktopDeviceInfo>(appVersion);
}

Language SystemLanguage() {
  return LanguageFromEnvironment();
}

std::unique_ptr<WebView> MakeSystemWebView() {
  return std::make_unique<DesktopWebView>(WebViews::HelperPath());
}

}  // namespace qm

// The desktop's device services for main().
#include "platform/desktop.h"
#include "platform/system_services.h"

namespace qm {

std::unique_ptr<UrlOpener> MakeSystemUrlOpener(const std::string& documentsFolder) {
  auto opener = std::make_unique<DesktopUrlOpener>();
  opener->AllowFilesUnder(documentsFolder);
  return opener;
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

// The device services of the machine the game runs on, for main(): the desktop's (xdg-open,
// /etc and /sys, the locale) or, in the web build, the browser's (a new tab, the browser's own
// facts, its language).
#pragma once

#include <memory>
#include <string>

#include "platform/device_info.h"
#include "platform/localization.h"
#include "platform/url_opener.h"
#include "platform/web_view.h"

namespace qm {

// Opens local files only from documentsFolder (the game's documents).
std::unique_ptr<UrlOpener> MakeSystemUrlOpener(const std::string& documentsFolder);
std::unique_ptr<DeviceInfoService> MakeSystemDeviceInfo(const std::string& appVersion);
// The language the system asks for (en, fr or es; English otherwise).
Language SystemLanguage();
// The web view WebViews::Make gives when no factory is set: the desktop's helper window, or a
// new tab of the browser.
std::unique_ptr<WebView> MakeSystemWebView();

}  // namespace qm

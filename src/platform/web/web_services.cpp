// The browser's device services: addresses open in a new tab, the facts and the language come
// from the browser itself.
#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "platform/browser_facts.h"
#include "platform/device.h"
#include "platform/system_services.h"

namespace qm {
namespace {

// A string the page computes, copied out of a malloc'd buffer.
std::string Take(char* text) {
  std::string s = text ? text : "";
  std::free(text);
  return s;
}

// clang-format off
EM_JS(char*, qm_js_string, (int what), {
  var s = "";
  if (what == 0) s = (typeof location != "undefined" && location.search) || "";
  else if (what == 1) s = (typeof navigator != "undefined" && navigator.language) || "";
  else if (what == 2) s = (typeof navigator != "undefined" && navigator.userAgent) || "";
  return stringToNewUTF8(s);
});

// 1 when a tab or the mail program was asked to open the address, 0 when the browser refused
// (a blocked pop-up). The new tab gets no handle on the game's page.
EM_JS(int, qm_js_open, (const char* address), {
  var url = UTF8ToString(address);
  if (url.toLowerCase().indexOf("mailto:") == 0) {
    var a = document.createElement("a");
    a.href = url;
    a.rel = "noopener";
    a.click();
    return 1;
  }
  var w = window.open(url, "_blank");
  if (!w) return 0;
  try { w.opener = null; } catch (e) {}
  return 1;
});
// clang-format on

std::string JsString(int what) {
  return Take(qm_js_string(what));
}

// Pages open in a new tab, mail in the mail program. The game's documents are files of the
// page's resource store; the page's server has the same files in its Docs/ folder, which the
// tab opens instead.
class WebUrlOpener : public UrlOpener {
 public:
  explicit WebUrlOpener(std::string documentsFolder) : documents_(std::move(documentsFolder)) {}
  bool Open(const std::string& url) override {
    if (!IsOpenableUrl(url)) {
      eng::Log::Warning("refused to open an address that is not http, https, mailto or a local file");
      return false;
    }
    std::string address = url;
    if (std::string path = LocalPathOf(url); !path.empty()) {
      if (!IsRegularFileInside(path, documents_)) {
        eng::Log::Warning("refused to open a local file outside the game's documents");
        return false;
      }
      std::string prefix = documents_ + "/";
      address = "Docs/" +
                (path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : path.substr(path.rfind('/') + 1));
    }
    if (!qm_js_open(address.c_str())) {
      eng::Log::Warning("the browser did not open a new tab (pop-ups blocked?)");
      if (onFailed) onFailed();
      return false;
    }
    eng::Log::Info("opening an address in a new tab");
    return true;
  }

 private:
  std::string documents_;
};

class WebDeviceInfo : public DeviceInfoService {
 public:
  explicit WebDeviceInfo(std::string appVersion) : appVersion_(std::move(appVersion)) {
    std::string ua = JsString(2);
    device_ = DescribeBrowser(ua);
    system_ = BrowserSystem(ua);
    if (system_.empty()) system_ = "Web";
  }
  std::string DeviceName() const override { return device_; }
  std::string SystemName() const override { return system_; }
  std::string AppVersion() const override { return appVersion_; }

 private:
  std::string appVersion_, device_, system_;
};

// The payment page in a new tab. Another site's pages report nothing to the game's page, so
// the game learns how the payment went by asking the server, as with the desktop's browser.
class TabWebView : public WebView {
 public:
  void Load(const std::string& url) override { url_ = url; }
  void Show() override {
    if (open_ || url_.empty()) return;
    open_ = true;
    if (!Device::Opener().Open(url_)) eng::Log::Warning("the payment page could not be opened");
  }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }

 private:
  std::string url_;
  bool open_ = false;
};

}  // namespace

std::unique_ptr<WebView> MakeSystemWebView() {
  return std::make_unique<TabWebView>();
}

std::unique_ptr<UrlOpener> MakeSystemUrlOpener(const std::string& documentsFolder) {
  return std::make_unique<WebUrlOpener>(documentsFolder);
}

std::unique_ptr<DeviceInfoService> MakeSystemDeviceInfo(const std::string& appVersion) {
  return std::make_unique<WebDeviceInfo>(appVersion);
}

Language SystemLanguage() {
  return BrowserLanguage(JsString(0), JsString(1));
}

}  // namespace qm

// The installed device services.
#include "platform/device.h"

#include <filesystem>

#include "engine/log.h"
#include "engine/resources.h"
#include "platform/fakes.h"

namespace qm {

namespace {
struct Installed {
  std::unique_ptr<AdService> ads = std::make_unique<FakeAds>();
  std::unique_ptr<StoreService> store = std::make_unique<FakeStore>();
  std::unique_ptr<LocalizationService> localization = std::make_unique<FakeLocalization>();
  std::unique_ptr<ToastService> toast = std::make_unique<FakeToast>();
  std::unique_ptr<UrlOpener> opener = std::make_unique<FakeUrlOpener>();
  std::unique_ptr<DeviceInfoService> info = std::make_unique<FakeDeviceInfo>();
};
Installed& Get() {
  static Installed installed;
  return installed;
}
}  // namespace

AdService& Device::Ads() {
  return *Get().ads;
}
StoreService& Device::Store() {
  return *Get().store;
}
LocalizationService& Device::Localization() {
  return *Get().localization;
}
ToastService& Device::Toast() {
  return *Get().toast;
}
UrlOpener& Device::Opener() {
  return *Get().opener;
}
DeviceInfoService& Device::Info() {
  return *Get().info;
}

// The old implementation goes only after the new one is in place, so a service that reaches
// Device while it is destroyed still finds a live one.
void Device::Set(std::unique_ptr<AdService> impl) {
  if (impl) std::swap(Get().ads, impl);
}
void Device::Set(std::unique_ptr<StoreService> impl) {
  if (impl) std::swap(Get().store, impl);
}
void Device::Set(std::unique_ptr<LocalizationService> impl) {
  if (impl) std::swap(Get().localization, impl);
}
void Device::Set(std::unique_ptr<ToastService> impl) {
  if (impl) std::swap(Get().toast, impl);
}
void Device::Set(std::unique_ptr<UrlOpener> impl) {
  if (impl) std::swap(Get().opener, impl);
}
void Device::Set(std::unique_ptr<DeviceInfoService> impl) {
  if (impl) std::swap(Get().info, impl);
}

bool Device::OpenLink(const std::string& url) {
  if (url.empty()) {
    eng::Log::Info("link not set up in this build");
    Say("LinkUnset");
    return false;
  }
  if (!Opener().Open(url)) {
    Say("OpenFailed");
    return false;
  }
  return true;
}

void Device::Say(const std::string& serviceTextId) {
  Toast().Show(Localization().ServiceText(serviceTextId), 2.5f, kToastNotice);
}

std::string Device::DocumentsFolder() {
  return (std::filesystem::path(eng::Resources::Root()) / "Docs").string();
}

std::string Device::DocumentUrl(const std::string& name) {
  namespace fs = std::filesystem;
  for (char c : name)
    if (!(c >= 'a' && c <= 'z') && c != '-') {
      eng::Log::Warning("not a document name: " + name);
      return "";
    }
  std::error_code ec;
  fs::path folder = fs::canonical(DocumentsFolder(), ec);
  for (Language l : {Localization().Current(), Language::en}) {
    if (ec) break;
    fs::path file = fs::path(DocumentsFolder()) / (name + "." + std::string(LanguageCode(l)) + ".html");
    std::error_code fileEc;
    fs::path real = fs::canonical(file, fileEc);
    if (fileEc || !fs::is_regular_file(real, fileEc)) continue;
    if (real.parent_path() != folder) {
      eng::Log::Warning("document leads outside Docs: " + name);
      return "";
    }
    return FileUrl(real.string());
  }
  eng::Log::Warning("document missing: Docs/" + name);
  return "";
}

void Device::Reset() {
  Set(std::make_unique<FakeAds>());
  Set(std::unique_ptr<StoreService>(std::make_unique<FakeStore>()));
  Set(std::unique_ptr<LocalizationService>(std::make_unique<FakeLocalization>()));
  Set(std::unique_ptr<ToastService>(std::make_unique<FakeToast>()));
  Set(std::unique_ptr<UrlOpener>(std::make_unique<FakeUrlOpener>()));
  Set(std::unique_ptr<DeviceInfoService>(std::make_unique<FakeDeviceInfo>()));
}

}  // namespace qm

// The installed device services.
#include "platform/device.h"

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

void Device::Reset() {
  Set(std::make_unique<FakeAds>());
  Set(std::unique_ptr<StoreService>(std::make_unique<FakeStore>()));
  Set(std::unique_ptr<LocalizationService>(std::make_unique<FakeLocalization>()));
  Set(std::unique_ptr<ToastService>(std::make_unique<FakeToast>()));
  Set(std::unique_ptr<UrlOpener>(std::make_unique<FakeUrlOpener>()));
  Set(std::unique_ptr<DeviceInfoService>(std::make_unique<FakeDeviceInfo>()));
}

}  // namespace qm

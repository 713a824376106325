// Where the game reaches the device services. Start-up installs the desktop (or phone)
// implementations; tests install doubles; Reset puts fresh test doubles back. Nothing is ever
// unset: before anything is installed every service is its test double.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "platform/ads.h"
#include "platform/device_info.h"
#include "platform/localization.h"
#include "platform/store.h"
#include "platform/toast.h"
#include "platform/url_opener.h"

namespace qm {

class Device {
 public:
  static AdService& Ads();
  static StoreService& Store();
  static LocalizationService& Localization();
  static ToastService& Toast();
  static UrlOpener& Opener();
  static DeviceInfoService& Info();

  // The text of a word identifier in the current language.
  static std::string Text(TextKey key) { return Localization().Get(key); }
  // One of the game's fixed English texts: as written in English; in the other languages the
  // word table's "Menu" text under id.
  static std::string FixedText(const std::string& english, const std::string& id) {
    return Localization().Current() == Language::en ? english : Localization().MenuText(id);
  }

  // Opens an address for the player. An empty one (not set up in this build) or one nothing on
  // this device can open is said in a short toast in the player's language instead; false then.
  static bool OpenLink(const std::string& url);
  // A short toast of a device-services text ("Services" member of the word tables): the
  // player's answer when a service is not available here.
  static void Say(const std::string& serviceTextId);
  // The file: address of a document shipped in the resource store's "Docs" folder, in the
  // current language ("Docs/<name>.<language>.html", else the English one); "" (logged) when
  // there is none, or when the file found lies outside that folder.
  static std::string DocumentUrl(const std::string& name);
  // The folder those documents live in.
  static std::string DocumentsFolder();

  // Installs an implementation of one of the services above and returns it, typed as given:
  //   auto& ads = Device::Use(std::make_unique<FakeAds>());
  template <typename T>
  static T& Use(std::unique_ptr<T> impl) {
    T& ref = *impl;
    if constexpr (std::is_base_of_v<AdService, T>)
      Set(std::unique_ptr<AdService>(std::move(impl)));
    else if constexpr (std::is_base_of_v<StoreService, T>)
      Set(std::unique_ptr<StoreService>(std::move(impl)));
    else if constexpr (std::is_base_of_v<LocalizationService, T>)
      Set(std::unique_ptr<LocalizationService>(std::move(impl)));
    else if constexpr (std::is_base_of_v<ToastService, T>)
      Set(std::unique_ptr<ToastService>(std::move(impl)));
    else if constexpr (std::is_base_of_v<UrlOpener, T>)
      Set(std::unique_ptr<UrlOpener>(std::move(impl)));
    else if constexpr (std::is_base_of_v<DeviceInfoService, T>)
      Set(std::unique_ptr<DeviceInfoService>(std::move(impl)));
    else
      static_assert(sizeof(T) == 0, "not a device service");
    return ref;
  }

  // Every service back to a fresh test double.
  static void Reset();

 private:
  static void Set(std::unique_ptr<AdService> impl);
  static void Set(std::unique_ptr<StoreService> impl);
  static void Set(std::unique_ptr<LocalizationService> impl);
  static void Set(std::unique_ptr<ToastService> impl);
  static void Set(std::unique_ptr<UrlOpener> impl);
  static void Set(std::unique_ptr<DeviceInfoService> impl);
};

}  // namespace qm

// The device services and the scenes of the program (the desktop's or the browser's).
#include "app_setup.h"

#include <cstdio>
#include <memory>

#include "core/startup/device_hooks.h"
#include "core/startup/game_manager.h"
#include "demo.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "pay/pay_gallery.h"
#include "pay/simulated_services.h"
#include "platform/desktop_ads.h"
#include "platform/desktop_store.h"
#include "platform/desktop_toast.h"
#include "platform/device.h"
#include "platform/system_services.h"
#include "platform/table_localization.h"
#include "screens/level/game_ui.h"
#include "screens/level/hint_ui.h"
#include "screens/menu/menu_links.h"
#include "ui/form_gallery.h"
#include "ui/loading_ui.h"

namespace qm {

void InstallDeviceServices(Language language) {
  Device::Use(std::make_unique<TableLocalization>(language));
  // Local files only from the documents shipped with the game; an opener that gives up (no
  // browser or mail program, a blocked tab) is told to the player.
  auto& opener = Device::Use(MakeSystemUrlOpener(Device::DocumentsFolder()));
  opener.onFailed = [] { Device::Say("OpenFailed"); };
  Device::Use(MakeSystemDeviceInfo(QM_VERSION));
  Device::Use(std::make_unique<DesktopToast>());
  static SimulatedServiceViews views;  // outlives the services, which point at it
  Device::Use(std::make_unique<DesktopAds>(eng::PrefStore::Shared(), &views));
  Device::Use(std::make_unique<DesktopStore>(eng::PrefStore::Shared(), language, &views));
  RegisterSimulatedServiceSamples();
  eng::Log::Info("language: " + std::string(LanguageCode(language)));
  InstallMenuScreens();
  // The main menu's Play opens the level; its short hints are the level screens' message.
  MenuLinks::Get().openLevel = [] { GameUI::Create(); };
  MenuLinks::Get().showHint = [](const std::string& text) { HintUI::Create(text); };
}

bool StartScene(eng::Engine& engine, const std::string& scene, const std::string& form) {
  RegisterDemoScene(engine.GetWorld());
  RegisterGameScene(engine.GetWorld());
  ConnectDeviceHooks();
  InstallLevelScreens();
  RegisterLoadingScene(engine.GetWorld());
  RegisterPaySamples();
  if (!form.empty()) {
    FormGallery::RegisterScene(engine.GetWorld(), form);
    return engine.GetWorld().LoadScene("FormGallery");
  }
  if (engine.GetWorld().LoadScene(scene)) return true;
  std::fprintf(stderr, "quillmar: no scene named \"%s\" (try Loading, Game or Demo)\n", scene.c_str());
  return false;
}

}  // namespace qm

// The menu screens on the real form manager and the shipped templates, with device doubles, an
// empty preference store and a fresh player record. A test that needs other common values gets
// a scratch resource store whose Config is a copy with its changes (the rest is linked).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/build_settings.h"
#include "core/message_center.h"
#include "core/startup/device_hooks.h"
#include "core/startup/game_manager.h"
#include "data/gallery_model.h"
#include "data/save_model.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "game/config.h"
#include "platform/fakes.h"
#include "screens/menu/menu_links.h"
#include "support/harness.h"
#include "support/test_env.h"
#include "ui/resource_manager.h"
#include "ui/ui_manager.h"

namespace qmtest {

// Forgets what a run of the game left in the shared singletons and hooks (after its engine went).
inline void ForgetGameRun() {
  qm::MenuLinks::Reset();
  qm::GameManager::services() = {};
  qm::UIManager::LobbyCreator() = nullptr;
  qm::MessageCenter::RemoveAllMsgListener();
  qm::SaveModel::Reset();
  qm::GalleryModel::Reset();
  qm::Config::Reset();
}

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h = std::make_unique<Harness>();
    UseStore(AssetsDir());
    qm::MenuLinks::Reset();
    qm::MenuLinks::Get().openLevel = [this] { ++levelsOpened; };
    qm::MenuLinks::Get().setMusicOn = [this](bool on) { music.push_back(on); };
    qm::ConnectDeviceHooks();
    qm::SaveModel::DeSerialize();
    ui = qm::UIManager::GetInstance();
  }
  void TearDown() override {
    h.reset();
    ForgetGameRun();
    eng::Resources::SetRoot(AssetsDir().string());
    qm::IndexManager::Destory();
    qm::BuildSettings::Reload();
  }
  // Points the resource store at root and loads everything from it again.
  void UseStore(const std::filesystem::path& root) {
    eng::Resources::SetRoot(root.string());
    qm::IndexManager::Destory();
    qm::BuildSettings::Reload();
    qm::Config::Reset();
    qm::Config::Instance().Init();
    qm::GalleryModel::Reset();
    qm::InstallMenuScreens();
  }
  // A scratch store like the shipped one but with Config/Common.json replaced.
  void UseCommon(const std::string& commonJson) {
    namespace fs = std::filesystem;
    for (auto& entry : fs::directory_iterator(scratch.Path())) fs::remove_all(entry.path());
    for (const char* d : {"Prefabs", "Images", "Fonts", "Sound"})
      if (fs::exists(AssetsDir() / d)) fs::create_directory_symlink(AssetsDir() / d, scratch.Path() / d);
    fs::copy(AssetsDir() / "Config", scratch.Path() / "Config", fs::copy_options::recursive);
    WriteFile(scratch.Path() / "Config/Common.json", commonJson);
    qm::SaveModel::Reset();  // drops the screens it opens too: UseStore hands them back
    eng::PrefStore::ResetShared();
    UseStore(scratch.Path());
    qm::SaveModel::DeSerialize();
  }
  // The form of a name the manager shows now, or nullptr.
  template <typename T>
  std::shared_ptr<T> Shown(const std::string& name) {
    for (auto& [n, f] : ui->_DicCurrentShowUIForms)
      if (n.rfind(name, 0) == 0 && f && f->root) return std::dynamic_pointer_cast<T>(f);
    for (auto& f : ui->_StaPopUpForms)
      if (f && f->root && f->uiName.rfind(name, 0) == 0) return std::dynamic_pointer_cast<T>(f);
    return nullptr;
  }
  // Past the opening and closing animations of pop-ups (their buttons wait for them).
  void Settle() { h->Seconds(0.4); }
  bool Showing(const std::string& viewName) {
    eng::Node* n = h->World().Find(viewName);
    return n && n->ActiveInHierarchy();
  }

  TempDir scratch;
  qm::DeviceDoubles device;
  std::unique_ptr<Harness> h;
  qm::UIManager* ui = nullptr;
  int levelsOpened = 0;
  std::vector<bool> music;
};

}  // namespace qmtest

// The gallery's samples and the scene that shows one.
#include "ui/form_gallery.h"

#include <map>

#include "engine/log.h"
#include "ui/resource_manager.h"
#include "ui/ui_kinds.h"
#include "ui/ui_manager.h"

namespace qm {

namespace {
std::map<std::string, FormGallery::Opener>& Samples() {
  static std::map<std::string, FormGallery::Opener> samples = [] {
    std::map<std::string, FormGallery::Opener> m;
    // The framework's own view: the waiting panel as a player sees it, with its logo.
    m["WaitingPanel"] = [] {
      UIManager* ui = UIManager::GetInstance();
      return ui && ui->ShowWaitingPanel("Loading\u2026\u2026", true, false) != nullptr;
    };
    return m;
  }();
  return samples;
}
}  // namespace

void FormGallery::RegisterSample(const std::string& name, Opener open) {
  Samples()[name] = std::move(open);
}

bool FormGallery::HasSample(const std::string& name) {
  return Samples().count(name) > 0;
}

std::vector<std::string> FormGallery::SampleNames() {
  std::vector<std::string> names;
  for (auto& [n, f] : Samples()) names.push_back(n);
  return names;
}

namespace {
bool& Opened() {
  static bool opened = false;
  return opened;
}
}  // namespace

bool FormGallery::LastOpened() {
  return Opened();
}

bool FormGallery::Open(const std::string& name) {
  Opened() = false;
  RegisterUiKinds();
  UIManager* ui = UIManager::GetInstance();
  if (!ui) return false;
  auto it = Samples().find(name);
  if (it != Samples().end()) {
    if (it->second()) return Opened() = true;
    eng::Log::Error("form gallery: the sample of " + name + " did not open");
    return false;
  }
  std::string path = IndexManager::Instance().getPrefabPath(name);
  eng::Node* view = path.empty() ? nullptr : iResourceManager::Instantiate(path, ui->_CanTransformNormal);
  if (!view) {
    eng::Log::Error("form gallery: no form or view named " + name);
    return false;
  }
  return Opened() = true;
}

void FormGallery::RegisterScene(eng::World& world, const std::string& name) {
  world.RegisterScene("FormGallery", [name](eng::World&) { Open(name); });
}

}  // namespace qm

// View helpers over the engine's node search, templates and controls.
#include "ui/view_utils.h"

#include <exception>

#include "data/save_model.h"
#include "engine/log.h"
#include "ui/resource_manager.h"
#include "ui/ui_manager.h"

namespace qm {

void TolvarHelper::AddChildToParent(eng::Node* parent, eng::Node* child) {
  if (!child) return;
  child->SetParent(parent);
  child->SetLocalPosition({0, 0, 0});
  child->rect.scale = {1, 1, 1};
  child->rect.rotation = {0, 0, 0};
}

eng::Node* ViewUtils::CreatePrefab(const std::string& name) {
  std::string path = IndexManager::Instance().getPrefabPath(name);
  if (path.empty()) return nullptr;
  return iResourceManager::Instantiate(path);
}

eng::Node* ViewUtils::CreatePrefabAndSetParent(eng::Node* parent, const std::string& name) {
  eng::Node* n = CreatePrefab(name);
  if (n && parent) n->SetParent(parent);
  return n;
}

void ViewUtils::SetActive(eng::Node* parent, const std::string& path, bool active) {
  if (eng::Node* n = TolvarHelper::FindTheChild(parent, path)) n->SetActive(active);
}

void ViewUtils::SetText(eng::Node* parent, const std::string& path, const std::string& text) {
  if (auto* t = TolvarHelper::GetTheChildComponent<eng::Text>(parent, path)) t->text = text;
}

void ViewUtils::SetTextColor(eng::Node* parent, const std::string& path, float r, float g, float b, float a) {
  if (auto* t = TolvarHelper::GetTheChildComponent<eng::Text>(parent, path))
    t->color = eng::Color::FromFloat(r, g, b, a);
}

void ViewUtils::SetImage(eng::Node* parent, const std::string& path, const std::string& sprite) {
  auto* img = TolvarHelper::GetTheChildComponent<eng::Image>(parent, path);
  if (!img) return;
  auto s = iResourceManager::LoadSprite(sprite);
  img->sprite = s ? s->path : "";
}

void ViewUtils::AddSafeClick(eng::Button& button, std::function<void()> action) {
  button.onClick.Add([action = std::move(action)] {
    if (!action) return;
    try {
      action();
    } catch (const std::exception& e) {
      eng::Log::Error(std::string("button action failed: ") + e.what());
    } catch (...) {
      eng::Log::Error("button action failed: unknown exception");
    }
  });
}

eng::Button* ViewUtils::AddButtonClick(eng::Node* parent, const std::string& path,
                                       std::function<void()> action) {
  auto* button = TolvarHelper::GetTheChildComponent<eng::Button>(parent, path);
  if (!button) return nullptr;
  button->onClick.Clear();  // our templates store no listeners: every one was added at run time
  AddSafeClick(*button, std::move(action));
  return button;
}

void ViewUtils::ShowWaiting(const std::string& content, bool showLogoBg, bool needDelayShow) {
  if (UIManager* m = UIManager::GetInstance()) m->ShowWaitingPanel(content, showLogoBg, needDelayShow);
}

void ViewUtils::RemoveWaiting() {
  if (UIManager* m = UIManager::GetInstance()) m->HideWaitingPanel(false);
}

void ViewUtils::RemoveAllWaitings() {
  if (UIManager* m = UIManager::GetInstance()) m->HideWaitingPanel(true);
}

std::string ViewUtils::GenerateUUID() {
  return SaveModel::GenerateUUID();
}

}  // namespace qm

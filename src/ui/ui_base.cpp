// The form lifecycle, binding and linking, and the child lookups of Attach.
#include "ui/ui_base.h"

#include <atomic>

#include "engine/log.h"
#include "ui/resource_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_mask_mgr.h"
#include "ui/view_utils.h"

namespace qm {

namespace {
int64_t NextHashCode() {
  static std::atomic<int64_t> next{1000};
  return next.fetch_add(7919);  // spaced so that names of one screen's copies differ visibly
}
}  // namespace

UIBase::UIBase() : hashCode_(NextHashCode()) {}

// A form goes only after its view (which keeps it alive) is gone: nothing is left to detach.
UIBase::~UIBase() = default;

// A pop-up's mask goes under its view, a fixed form shows the fixed mask.
void UIBase::PlaceMask() {
  switch (_currentUIType.UIForms_Type) {
    case UIFormsType::PopUp:
      if (UIMaskMgr* m = UIMaskMgr::GetInstance()) m->SetMaskWindow(root, _currentUIType.UIForms_LucencyType);
      break;
    case UIFormsType::Fixed:
      if (UIMaskMgr* m = UIMaskMgr::GetInstance()) m->ShowFixedMask(root, _currentUIType.UIForms_LucencyType);
      break;
    default:
      break;
  }
}

// What PlaceMask put up comes down with the form.
void UIBase::RemoveMask() {
  switch (_currentUIType.UIForms_Type) {
    case UIFormsType::PopUp:
      if (UIMaskMgr* m = UIMaskMgr::GetInstance()) m->CancelMaskWindow();
      break;
    case UIFormsType::Fixed:
      if (UIMaskMgr* m = UIMaskMgr::GetInstance()) m->HideFixedMask();
      break;
    default:
      break;
  }
}

void UIBase::Show() {
  if (!root) return;
  root->SetActive(true);
  PlaceMask();
}

void UIBase::Hide() {
  if (!root) return;
  root->SetActive(false);
  RemoveMask();
}

void UIBase::Redisplay() {
  if (_redisplayAction) _redisplayAction();
  std::vector<std::shared_ptr<UIBase>> linked = LinkedPopUpUIForm;
  for (auto& f : linked) f->Show();
  if (!root) return;
  if (_currentUIType.UIForms_Type == UIFormsType::PopUp) root->SetActive(true);
  PlaceMask();
}

void UIBase::OnDestroyRoot() {
  if (_onDestroyAction) _onDestroyAction();
}

void UIBase::Destroy() {
  auto self = weak_from_this().lock();  // a callback below may drop the last other owner
  if (_destroyAction) _destroyAction();
  if (root) {
    root->Destroy();
    root = nullptr;
  }
  if (_currentUIType.UIForms_Type == UIFormsType::Normal) {
    if (UIManager* m = UIManager::GetInstance()) m->CloseBindedUiForms(*this);
  }
  RemoveMask();
}

void UIBase::FadOutClose(Action closeAction) {
  if (UIManager* m = UIManager::GetInstance()) m->FadOutClose(std::move(closeAction));
}

void UIBase::Close() {
  auto self = weak_from_this().lock();
  UIManager* m = UIManager::GetInstance();
  if (!m || !m->CloseOrReturnUIForms(uiName)) Destroy();
}

bool UIBase::CreateAndAttachRoot(const std::string& rootName) {
  uiName = rootName;
  auto self = weak_from_this().lock();
  if (!self) {
    eng::Log::Error("form " + rootName + " was not made with std::make_shared; it cannot be shown");
    return false;
  }
  if (UIManager* m = UIManager::GetInstance()) m->ShowUIForm(self);
  return true;
}

void UIBase::CloseAndClearLinkedUI() {
  std::vector<std::shared_ptr<UIBase>> linked = std::move(LinkedPopUpUIForm);
  LinkedPopUpUIForm.clear();
  for (auto& f : linked) f->Close();
}

void UIBase::BackAView() {
  if (UIManager* m = UIManager::GetInstance()) m->BackAView();
}

void UIBase::AddToUIStack(const std::string& rootName) {
  uiName = rootName;
  auto self = weak_from_this().lock();
  if (!self || _currentUIType.UIForms_Type != UIFormsType::Normal) return;
  if (UIManager* m = UIManager::GetInstance()) m->AddNormalUIToStack(self);
}

void UIBase::BindUIForm(std::shared_ptr<UIBase> uiBase) {
  if (uiBase) BindedPopUpUIForm.push_back(std::move(uiBase));
}

void UIBase::UnbindUIForm(const std::shared_ptr<UIBase>& uiBase) {
  auto it = std::find(BindedPopUpUIForm.begin(), BindedPopUpUIForm.end(), uiBase);
  if (it != BindedPopUpUIForm.end()) BindedPopUpUIForm.erase(it);
}

void UIBase::LinkUIForm(std::shared_ptr<UIBase> uiBase) {
  if (uiBase) LinkedPopUpUIForm.push_back(std::move(uiBase));
}

eng::Node* UIBase::FindAChild(eng::Node* parent, const std::string& name) const {
  return TolvarHelper::FindTheChild(parent, name);
}

eng::Component* UIBase::FindAChildByType(const std::string& name, const std::string& componentType) const {
  return TolvarHelper::GetTheChildComponent(root, name, componentType);
}

eng::Button* UIBase::AddBtnListener(eng::Node* parent, const std::string& name, Action call,
                                    bool clearFirst) {
  auto* button = TolvarHelper::GetTheChildComponent<eng::Button>(parent, name);
  if (!button) return nullptr;
  if (clearFirst) button->onClick.Clear();
  ViewUtils::AddSafeClick(*button, std::move(call));
  return button;
}

eng::Image* UIBase::SetImage(eng::Node* parent, const std::string& name, const std::string& sprite) {
  auto* img = TolvarHelper::GetTheChildComponent<eng::Image>(parent, name);
  if (img) img->sprite = sprite;
  return img;
}

eng::Text* UIBase::SetText(eng::Node* parent, const std::string& name, const std::string& content) {
  auto* t = TolvarHelper::GetTheChildComponent<eng::Text>(parent, name);
  if (t) t->text = content;
  return t;
}

eng::Node* UIBase::SetActive(eng::Node* parent, const std::string& name, bool active) {
  eng::Node* n = TolvarHelper::FindTheChild(parent, name);
  if (n) n->SetActive(active);
  return n;
}

void UIBase::SetRootActive(bool value) {
  if (root) root->SetActive(value);
}

}  // namespace qm

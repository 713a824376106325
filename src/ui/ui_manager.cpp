// Showing and closing forms by show mode, the stacks, back navigation and the fade-out close.
#include "ui/ui_manager.h"

#include <algorithm>

#include "core/behaviour_delegate.h"
#include "core/message_center.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node_tweens.h"
#include "ui/resource_manager.h"
#include "ui/ui_mask_mgr.h"
#include "ui/view_utils.h"
#include "ui/waiting_panel.h"

namespace qm {

namespace {
UIManager*& InstancePtr() {
  static UIManager* instance = nullptr;
  return instance;
}

std::string TemplateName(const std::string& uiName) {
  size_t at = uiName.find("&&");
  return at == std::string::npos ? uiName : uiName.substr(0, at);
}
}  // namespace

std::function<void()>& UIManager::LobbyCreator() {
  static std::function<void()> creator;
  return creator;
}

bool UIManager::HasInstance() {
  UIManager* m = InstancePtr();
  return m && !m->GetNode()->IsDestroyed();
}

UIManager* UIManager::GetInstance() {
  if (HasInstance()) return InstancePtr();
  eng::Engine* engine = eng::Engine::Current();
  if (!engine) {
    eng::Log::Error("UIManager: no engine is running");
    return nullptr;
  }
  eng::Node* node = engine->GetWorld().CreateNode("_UIManager");
  node->SetPersistent(true);
  node->SetHidden(true);
  node->Add<UIManager>();  // its creation hook builds the canvas at once
  return InstancePtr();
}

UIManager::~UIManager() {
  if (InstancePtr() == this) InstancePtr() = nullptr;
}

void UIManager::Awake() {
  InstancePtr() = this;
  InitRootCanvasLoading();
  eng::World& world = GetNode()->GetWorld();
  _CanvasTransform = world.FindWithTag(SysDefine::SYS_TAG_CANVAS);
  _CanTransformNormal = TolvarHelper::FindTheChild(_CanvasTransform, SysDefine::SYS_CANVAS_NORMAL_NODE_NAME);
  _CanTransformPopUp = TolvarHelper::FindTheChild(_CanvasTransform, SysDefine::SYS_CANVAS_POPUP_NODE_NAME);
  _CanTransformFixed = TolvarHelper::FindTheChild(_CanvasTransform, SysDefine::SYS_CANVAS_FIXED_NODE_NAME);
  _CanTransformWaiting =
      TolvarHelper::FindTheChild(_CanvasTransform, SysDefine::SYS_CANVAS_WAITING_NODE_NAME);
  _CanTransformFront = TolvarHelper::FindTheChild(_CanvasTransform, SysDefine::SYS_CANVAS_FRONT_NODE_NAME);
  _CanTransformMiddle = TolvarHelper::FindTheChild(_CanvasTransform, SysDefine::SYS_CANVAS_MIDDLE_NODE_NAME);
  _CanTransformNovice = TolvarHelper::FindTheChild(_CanvasTransform, SysDefine::SYS_CANVAS_NOVICE_NODE_NAME);
  _CanTransformBlock = TolvarHelper::FindTheChild(_CanvasTransform, SysDefine::SYS_CANVAS_BLOCK_NODE_NAME);
  SetBaseNodeOrderDic();
  InitWaitingPanel();
  SetBlockActive();
}

void UIManager::InitRootCanvasLoading() {
  eng::World& world = GetNode()->GetWorld();
  eng::Node* canvasNode = world.FindWithTag(SysDefine::SYS_TAG_CANVAS);
  if (!canvasNode) canvasNode = iResourceManager::Instantiate(SysDefine::SYS_PATH_CANVAS);
  if (!canvasNode) {
    eng::Log::Error(std::string("UIManager: no canvas at ") + SysDefine::SYS_PATH_CANVAS);
    return;
  }
  uiCanvas = canvasNode->Get<eng::Canvas>();
  canvasNode->SetPersistent(true);
  eng::Node* cameraNode = world.FindWithTag(SysDefine::SYS_TAG_UICAMERA);
  if (!cameraNode) cameraNode = iResourceManager::Instantiate(SysDefine::SYS_PATH_UICAMERA);
  uiCamera = cameraNode ? cameraNode->Get<eng::Camera>() : nullptr;
  if (uiCamera) {
    uiCamera->depth = 100;
    if (uiCanvas) uiCanvas->camera = uiCamera;
    cameraNode->SetPersistent(true);
  }
  ui3DCamera = TolvarHelper::GetTheChildComponent<eng::Camera>(canvasNode, "UI3DMaskCamera");
}

void UIManager::SetBaseNodeOrderDic() {
  baseNodeOrderDic.clear();
  auto order = [](eng::Node* layer) {
    auto* c = layer ? layer->Get<eng::Canvas>() : nullptr;
    return c ? c->sortingOrder : 0;
  };
  baseNodeOrderDic[UIFormsType::Normal] = order(_CanTransformNormal);
  baseNodeOrderDic[UIFormsType::PopUp] = order(_CanTransformPopUp);
  baseNodeOrderDic[UIFormsType::Fixed] = order(_CanTransformFixed);
  baseNodeOrderDic[UIFormsType::Waiting] = order(_CanTransformWaiting);
  baseNodeOrderDic[UIFormsType::Front] = order(_CanTransformFront);
  baseNodeOrderDic[UIFormsType::Middle] = order(_CanTransformMiddle);
  baseNodeOrderDic[UIFormsType::NoviceGuide] = order(_CanTransformNovice);
}

int32_t UIManager::GetBaseNodeSortingOrder(UIFormsType type) const {
  auto it = baseNodeOrderDic.find(type);
  return it == baseNodeOrderDic.end() ? 0 : it->second;
}

eng::Node* UIManager::LayerOf(UIFormsType type) const {
  switch (type) {
    case UIFormsType::Normal:
      return _CanTransformNormal;
    case UIFormsType::Fixed:
      return _CanTransformFixed;
    case UIFormsType::Middle:
      return _CanTransformMiddle;
    case UIFormsType::PopUp:
      return _CanTransformPopUp;
    case UIFormsType::NoviceGuide:
      return _CanTransformNovice;
    case UIFormsType::Front:
      return _CanTransformFront;
    case UIFormsType::Waiting:
      return nullptr;
  }
  return nullptr;
}

// ---- registry ----

UIManager::FormPtr UIManager::GetForm(const std::string& name) const {
  for (auto& [n, f] : _DicALLUIForms)
    if (n == name) return f;
  return nullptr;
}

bool UIManager::Register(const FormPtr& form) {
  if (GetForm(form->uiName)) {
    eng::Log::Error("UIManager: form name already registered: " + form->uiName);
    return false;
  }
  _DicALLUIForms.emplace_back(form->uiName, form);
  return true;
}

UIManager::FormPtr UIManager::Unregister(const std::string& name) {
  for (auto it = _DicALLUIForms.begin(); it != _DicALLUIForms.end(); ++it)
    if (it->first == name) {
      FormPtr f = std::move(it->second);
      _DicALLUIForms.erase(it);
      Retire(f);
      return f;
    }
  return nullptr;
}

std::string UIManager::RegisteredName(const UIBase& form) const {
  for (auto& [n, f] : _DicALLUIForms)
    if (f.get() == &form) return n;
  return "";
}

void UIManager::UnregisterIfSame(const FormPtr& form) {
  if (GetForm(form->uiName) == form) Unregister(form->uiName);
}

void UIManager::Retire(FormPtr form) {
  if (form) retired_.push_back(std::move(form));
}

void UIManager::DestroyView(UIBase& form) {
  if (!form.root) return;
  form.root->Destroy();
  form.root = nullptr;
}

// ---- showing ----

bool UIManager::ShowUIForm(const FormPtr& form) {
  if (!form) return true;
  DestroyView(*form);
  const UIType& t = form->CurrentUIType();
  if (t.IsClearPopUp) ClearPopUpStack();
  if (t.IsClearAllOtherView) ClearAllShowForms();
  // A pop-up shown again while registered (a redisplay that rebuilds its view) keeps the name
  // it is registered under: it is the same form, not a second copy of its screen.
  const bool popUpOrSimple =
      t.UIForms_ShowMode == UIFormsShowMode::PopUp || t.UIForms_ShowMode == UIFormsShowMode::Simple;
  if (std::string own = RegisteredName(*form);
      popUpOrSimple && !own.empty() && TemplateName(own) == TemplateName(form->uiName))
    form->uiName = own;
  else if (GetForm(form->uiName)) {
    switch (t.UIForms_ShowMode) {
      case UIFormsShowMode::Normal:
        ExitUIFormsCache(form->uiName);
        break;
      case UIFormsShowMode::PopUp:
      case UIFormsShowMode::Simple:
        form->uiName += "&&" + std::to_string(form->HashCode());
        break;
      default:
        break;
    }
  }
  switch (t.UIForms_ShowMode) {
    case UIFormsShowMode::Normal:
      DestroyAllUINormalRoots();
      ClearFixedUIFrom();
      EnterUIFormsCache(form);
      break;
    case UIFormsShowMode::ReverseChange:
      break;
    case UIFormsShowMode::HideOther:
      EnterUIFormToCacheHideOther(form);
      break;
    case UIFormsShowMode::PopUp:
      PushPopUpForms(form);
      break;
    case UIFormsShowMode::Mixed:
      EnterUIFormToCacheMix(form);
      break;
    case UIFormsShowMode::NoviceGuide:
      ShowNoviceGuideView(form);
      break;
    case UIFormsShowMode::Simple:
      ShowSimpleView(form);
      break;
  }
  return true;
}

void UIManager::AttachUIRoot(const FormPtr& form) {
  CloseLastNormalUI(*form);
  const UIType& t = form->CurrentUIType();
  std::string path = IndexManager::Instance().getPrefabPath(TemplateName(form->uiName));
  eng::Node* layer = LayerOf(t.UIForms_Type);
  if (!path.empty()) {
    if (eng::Node* view = iResourceManager::Instantiate(path, _CanvasTransform ? layer : nullptr)) {
      form->root = view;
      view->SetActive(true);
    }
  }
  if (!form->root) {
    eng::Log::Error(form->uiName + " root . strUIFormPath: " + path);
    return;
  }
  // The view owns its form until it goes: whoever destroys the view, the form hears of it,
  // whether or not anyone else still stores the form.
  auto* delegate = form->root->Add<BehaviourDelegate>();
  delegate->uIBase = form.get();
  delegate->keepAlive = form;
  eng::Node* view = form->root;
  delegate->RegisterWhenDestroyed([delegate, view] {
    std::shared_ptr<UIBase> f = delegate->keepAlive;
    if (!f) return;
    if (f->root == view) f->root = nullptr;
    f->OnDestroyRoot();
  });
  form->root->SetTag("_TagView");
  if (t.UIForms_Type == UIFormsType::PopUp) form->root->rect.z = -200;
  ResetUISortingOrder(*form);
}

void UIManager::ResetUISortingOrder(UIBase& form) {
  eng::Node* view = form.root;
  auto* canvas = view->Get<eng::Canvas>();
  if (!canvas) {
    canvas = view->Add<eng::Canvas>();
    canvas->overrideSorting = true;
  }
  UIFormsType type = form.CurrentUIType().UIForms_Type;
  int32_t base = GetBaseNodeSortingOrder(type);
  int32_t n = static_cast<int32_t>(_StaPopUpForms.size());
  if (type == UIFormsType::PopUp) {
    canvas->sortingOrder = base + 5 * n + 1;
    eng::Vec3 top = _CanvasTransform ? _CanvasTransform->LocalPosition() : eng::Vec3{};
    view->SetLocalPosition({top.x, top.y, viewZGap * static_cast<float>(n) - 100});
  } else {
    canvas->sortingOrder = base;
  }
}

void UIManager::CloseLastNormalUI(const UIBase& form) {
  if (form.CurrentUIType().UIForms_ShowMode != UIFormsShowMode::Normal || !lastNormalUiBase) return;
  FormPtr last = std::move(lastNormalUiBase);
  lastNormalUiBase = nullptr;
  UnregisterIfSame(last);
  last->Destroy();
  Retire(last);
}

void UIManager::ClearPopUpStack() {
  while (!_StaPopUpForms.empty()) {
    FormPtr f = ObjectExtentions::Pop(_StaPopUpForms);
    f->Destroy();
    Retire(f);
  }
}

void UIManager::ClearAllShowForms() {
  std::vector<FormPtr> forms;
  for (auto& [n, f] : _DicALLUIForms) forms.push_back(f);
  for (auto it = forms.rbegin(); it != forms.rend(); ++it) (*it)->Destroy();
}

void UIManager::DestroyAllUINormalRoots() {
  std::vector<FormPtr> stack = _StaNormalUIForms;
  for (auto& f : stack) {
    if (f->CurrentUIType().IsLobbyView)
      f->Hide();
    else
      f->Destroy();
  }
}

void UIManager::ClearFixedUIFrom() {
  std::vector<FormPtr> fixed;
  for (auto& [n, f] : _DicALLUIForms)
    if (f->CurrentUIType().UIForms_Type == UIFormsType::Fixed) fixed.push_back(f);
  for (auto& f : fixed) {
    Unregister(f->uiName);
    f->Destroy();
  }
}

void UIManager::EnterUIFormsCache(const FormPtr& form) {
  if (form->CurrentUIType().IsLobbyView) ClearNormalCache();
  RemoveFromStack(*form);
  AttachUIRoot(form);
  RemoveFadeOutBlackImage();
  form->Show();
  AddNormalUIToStack(form);
  ManagePopupForms();
}

void UIManager::ClearNormalCache() {
  for (auto& f : _StaNormalUIForms) UnregisterIfSame(f);
  for (auto& f : _StaNormalUIForms) Retire(f);
  _StaNormalUIForms.clear();
  _DicCurrentShowUIForms.clear();
  MessageCenter::RemoveAllMsgListener();
}

void UIManager::RemoveFromStack(const UIBase& form) {
  if (!_StaNormalUIForms.empty() && _StaNormalUIForms.back()->uiName == form.uiName)
    Retire(ObjectExtentions::Pop(_StaNormalUIForms));
}

void UIManager::RemoveFadeOutBlackImage() {
  if (!fadeOutBlackImage) return;
  fadeOutBlackImage->Destroy();
  fadeOutBlackImage = nullptr;
}

void UIManager::AddNormalUIToStack(const FormPtr& form) {
  if (form->CurrentUIType().UIForms_Type != UIFormsType::Normal) return;
  if (GetForm(form->uiName)) {
    RemoveFromStack(*form);
    Unregister(form->uiName);
  }
  Register(form);
  ObjectExtentions::Push(_StaNormalUIForms, form);
}

void UIManager::ManagePopupForms() {
  FormPtr top = ObjectExtentions::Peek(_StaPopUpForms);
  if (top && top->IsShowing()) top->Hide();
}

void UIManager::PushPopUpForms(const FormPtr& form) {
  // One entry per form: a form on the stack already (shown again) moves to the top instead of
  // standing there twice, and takes the place the forms beneath give it.
  std::erase(_StaPopUpForms, form);
  AttachUIRoot(form);
  if (!GetForm(form->uiName)) Register(form);
  HideShowingPopView();
  ObjectExtentions::Push(_StaPopUpForms, form);
  form->Show();
  const UIType& t = form->CurrentUIType();
  FormPtr current = GetCurrentNormalView();
  if (t.IsHideNormalView && current) current->Hide();
  if (t.NeedBind && current) current->BindUIForm(form);
  if (!t.LinkUIName.empty() && current) current->LinkUIForm(form);
  if (t.PopUpNeedAnime && form->root)
    if (eng::Engine* e = eng::Engine::Current())
      eng::DoPunchScale(e->Tweens(), *form->root, {0.1f, 0.1f}, 0.3f, 8, 1.0f);
}

void UIManager::HideShowingPopView() {
  FormPtr top = ObjectExtentions::Peek(_StaPopUpForms);
  if (top && top->IsShowing() && !top->CurrentUIType().NoHidePopUp) top->Hide();
}

void UIManager::ShowNoviceGuideView(const FormPtr& form) {
  FormPtr top = ObjectExtentions::Peek(_StaPopUpForms);
  if (top && top->IsShowing() && top->CurrentUIType().IsNeedHideWhenGuiding) top->Hide();
  Register(form);
  AttachUIRoot(form);
}

void UIManager::ShowSimpleView(const FormPtr& form) {
  Unregister(form->uiName);
  Register(form);
  AttachUIRoot(form);
}

void UIManager::EnterUIFormToCacheHideOther(const FormPtr& form) {
  AttachUIRoot(form);
  std::vector<FormPtr> all;
  for (auto& [n, f] : _DicALLUIForms) all.push_back(f);
  for (auto& f : all) f->Hide();
  Register(form);
  ObjectExtentions::Push(_StaNormalUIForms, form);
}

void UIManager::EnterUIFormToCacheMix(const FormPtr& form) {
  AttachUIRoot(form);
  form->Show();
  // Shown again while registered, the form itself is the registered one: closing it would
  // take away the view just made.
  if (FormPtr old = GetForm(form->uiName); old && old != form) old->Close();
  if (!GetForm(form->uiName)) Register(form);
}

// ---- closing ----

bool UIManager::CloseOrReturnUIForms(const std::string& name) {
  FormPtr form = GetForm(name);
  if (!form) {
    eng::Log::Warning(" name:" + name);
    return false;
  }
  switch (form->CurrentUIType().UIForms_ShowMode) {
    case UIFormsShowMode::Normal:
      ExitUIFormsCache(name);
      break;
    case UIFormsShowMode::ReverseChange:
      break;
    case UIFormsShowMode::HideOther:
      ExitUIFormsFromCacheAndShowOther();
      break;
    case UIFormsShowMode::PopUp:
      PopPopUpForms(form);
      break;
    case UIFormsShowMode::Mixed:
      ExitMixUIFormsCache(name);
      break;
    case UIFormsShowMode::NoviceGuide:
    case UIFormsShowMode::Simple:
      Unregister(name);
      form->Destroy();
      break;
  }
  return true;
}

void UIManager::ExitUIFormsCache(const std::string& name) {
  if (_StaNormalUIForms.empty()) return;
  auto it = std::find_if(_StaNormalUIForms.begin(), _StaNormalUIForms.end(),
                         [&](const FormPtr& f) { return f->uiName == name; });
  if (it != _StaNormalUIForms.end()) {
    Retire(*it);
    _StaNormalUIForms.erase(it);
  }
  if (FormPtr f = Unregister(name)) f->Destroy();
}

void UIManager::ExitUIFormsFromCacheAndShowOther() {
  if (_StaNormalUIForms.size() < 2) return;
  FormPtr top = ObjectExtentions::Pop(_StaNormalUIForms);
  Retire(top);
  UnregisterIfSame(top);
  top->Destroy();
  FormPtr now = ObjectExtentions::Peek(_StaNormalUIForms);
  if (!now->root)
    ShowUIForm(now);
  else
    now->Redisplay();
}

void UIManager::ExitMixUIFormsCache(const std::string& name) {
  FormPtr f = Unregister(name);
  if (!f) {
    eng::Log::Error(" name:" + name);
    return;
  }
  f->Destroy();
}

void UIManager::PopPopUpForms(const FormPtr& form) {
  if (_StaPopUpForms.empty()) return;
  FormPtr closed;
  auto it = std::find(_StaPopUpForms.begin(), _StaPopUpForms.end(), form);
  if (it != _StaPopUpForms.end()) {
    closed = *it;
    _StaPopUpForms.erase(it);
  } else {
    closed = ObjectExtentions::Pop(_StaPopUpForms);
  }
  Retire(closed);
  UnregisterIfSame(closed);
  closed->Destroy();
  if (!_StaPopUpForms.empty())
    RedisplayPopupForms();
  else if (closed->CurrentUIType().IsRefreshCurrentNormalViewWhenIsLastPopClosed)
    RefreshCurrentView();
  FormPtr p = GetCurrentNormalView();
  if (!p) return;
  FormPtr q;
  for (auto& f : _StaPopUpForms)
    if (f->CurrentUIType().IsHideNormalView) {
      q = f;
      break;
    }
  bool mayComeBack =
      !q || (!q->CurrentUIType().LinkUIName.empty() && q->CurrentUIType().LinkUIName != p->uiName);
  if (_StaPopUpForms.empty() || (closed->CurrentUIType().IsHideNormalView && mayComeBack)) p->Show();
}

bool UIManager::IsCurrentViewLeagueView() const {
  FormPtr current = GetCurrentNormalView();
  return current && current->CurrentUIType().IsLobbyView;
}

bool UIManager::RedisplayPopupForms() {
  FormPtr current = GetCurrentNormalView();
  std::vector<FormPtr> stack = _StaPopUpForms;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    const FormPtr& f = *it;
    const UIType& t = f->CurrentUIType();
    if (!t.IsOverAllPop && !IsCurrentViewLeagueView()) continue;
    if (!t.LinkUIName.empty() && (!current || t.LinkUIName != current->uiName)) continue;
    if (f->root) f->root->SetAsLastSibling();
    f->Redisplay();
    return true;
  }
  return false;
}

void UIManager::CloseBindedUiForms(UIBase& form) {
  std::vector<FormPtr> bound = std::move(form.BindedPopUpUIForm);
  form.BindedPopUpUIForm.clear();
  for (auto& f : bound) {
    f->Destroy();
    auto it = std::find(_StaPopUpForms.begin(), _StaPopUpForms.end(), f);
    if (it != _StaPopUpForms.end()) _StaPopUpForms.erase(it);
    UnregisterIfSame(f);
    Retire(f);
  }
}

UIManager::FormPtr UIManager::GetCurrentNormalView() const {
  return ObjectExtentions::Peek(_StaNormalUIForms);
}

void UIManager::RefreshCurrentView() {
  if (FormPtr f = GetCurrentNormalView()) f->Redisplay();
}

void UIManager::AddToFrontNode(eng::Node* node) {
  if (node && _CanTransformFront) node->SetParent(_CanTransformFront);
}

void UIManager::SetHallBgActive(bool active) {
  if (hallBg) hallBg->SetActive(active);
}

bool UIManager::PressTopPopUpClose() {
  FormPtr top = ObjectExtentions::Peek(_StaPopUpForms);
  if (!top || !top->IsShowing()) return false;
  // Its close button, or the view itself where a tap anywhere closes it.
  auto* close = TolvarHelper::GetTheChildComponent<eng::Button>(top->root, "CloseBtn");
  if (!close) close = top->root->Get<eng::Button>();
  if (!close || !close->GetNode()->ActiveInHierarchy() || !close->IsInteractable()) return false;
  close->onClick.Invoke();
  return true;
}

void UIManager::ShowLobbyView() {
  if (LobbyCreator())
    LobbyCreator()();
  else
    eng::Log::Warning("UIManager: no lobby form to show");
}

void UIManager::BackAView() {
  size_t n = _StaNormalUIForms.size();
  FormPtr popped = ObjectExtentions::Pop(_StaNormalUIForms);
  Retire(popped);
  if (n <= 1) {
    if (popped) popped->Destroy();
    ShowLobbyView();
    return;
  }
  lastNormalUiBase = popped;
  FormPtr top = ObjectExtentions::Peek(_StaNormalUIForms);
  top->Redisplay();
  if (top->CurrentUIType().IsLobbyView) {
    CloseLastNormalUI(*top);
    RemoveFadeOutBlackImage();
  }
}

void UIManager::FadOutClose(std::function<void()> action) {
  if (closeSequence.IsActive()) return;
  eng::Engine* engine = eng::Engine::Current();
  if (!engine) return;
  RemoveFadeOutBlackImage();
  fadeOutBlackImage = ViewUtils::CreatePrefab("BackImage");
  if (fadeOutBlackImage) AddToFrontNode(fadeOutBlackImage);
  closeSequence = engine->Tweens().Sequence();
  if (fadeOutBlackImage)
    closeSequence.Append(eng::DoColor(engine->Tweens(), *fadeOutBlackImage,
                                      eng::Color::FromFloat(0, 0, 0, 0.7f), CloseAnimaDurration));
  else
    closeSequence.AppendInterval(CloseAnimaDurration);
  closeSequence.AppendCallback([action = std::move(action)] {
    if (action) action();
  });
}

// ---- blocker and waiting panel ----

void UIManager::ShowBlock() {
  ++blockCount;
  SetBlockActive();
}

void UIManager::HideBlock() {
  --blockCount;
  SetBlockActive();
}

void UIManager::SetBlockActive() {
  if (_CanTransformBlock) _CanTransformBlock->SetActive(blockCount > 0);
}

void UIManager::InitWaitingPanel() {
  if (_waitingPanel) return;
  auto r = iResourceManager::Load(WaitingPanel::kTemplate, "WaitingPanel");
  if (!r) {
    eng::Log::Error(std::string("UIManager: no waiting panel at ") + WaitingPanel::kTemplate);
    return;
  }
  eng::Node* node = iResourceManager::Instantiate(WaitingPanel::kTemplate, _CanTransformWaiting);
  _waitingPanel = node ? node->Get<WaitingPanel>() : nullptr;
}

WaitingPanel* UIManager::ShowWaitingPanel(const std::string& content, bool showLogoBg, bool needDelayShow) {
  if (_waitingPanel) _waitingPanel->Show(content, showLogoBg, needDelayShow);
  return _waitingPanel;
}

void UIManager::HideWaitingPanel(bool trueHide) {
  if (!_waitingPanel) return;
  if (trueHide)
    _waitingPanel->TrueHide();
  else
    _waitingPanel->Hide();
}

// ---- frame ----

void UIManager::Update(const eng::Time&) {
  retired_.clear();
  if (_StaNormalUIForms.empty()) return;
  FormPtr top = _StaNormalUIForms.back();
  if (top->IsShowing()) top->Update();
  FormPtr pop = ObjectExtentions::Peek(_StaPopUpForms);
  if (pop && pop->IsShowing()) pop->Update();
}

}  // namespace qm

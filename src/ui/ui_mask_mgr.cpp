// Placing the pop-up and fixed masks.
#include "ui/ui_mask_mgr.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "ui/view_utils.h"

namespace qm {

UIMaskMgr* UIMaskMgr::GetInstance() {
  if (_Instance && !_Instance->GetNode()->IsDestroyed()) return _Instance;
  eng::Engine* engine = eng::Engine::Current();
  if (!engine) return nullptr;
  eng::Node* node = engine->GetWorld().CreateNode("_UIMaskMgr");
  node->SetHidden(true);
  node->Add<UIMaskMgr>();
  return _Instance;
}

void UIMaskMgr::Awake() {
  _Instance = this;
  eng::World& world = GetNode()->GetWorld();
  _GoCanvasRoot = world.FindWithTag(SysDefine::SYS_TAG_CANVAS);
  _CanTransformUIScripts =
      TolvarHelper::FindTheChild(_GoCanvasRoot, SysDefine::SYS_CANVAS_UISCRIPTS_NODE_NAME);
  if (_CanTransformUIScripts) TolvarHelper::AddChildToParent(_CanTransformUIScripts, GetNode());
  _GoTopPlane = _GoCanvasRoot;
  _GoPopLayerMask = TolvarHelper::FindTheChild(_GoTopPlane, SysDefine::SYS_CANVAS_POPLAYERMASK_NODE_NAME);
  _GoFixedLayerMask = TolvarHelper::FindTheChild(_GoTopPlane, SysDefine::SYS_CANVAS_FIXEDLAYERMASK_NODE_NAME);
  eng::Node* cameraNode = world.FindWithTag(SysDefine::SYS_TAG_UICAMERA);
  _UICamear = cameraNode ? cameraNode->Get<eng::Camera>() : nullptr;
  if (!_UICamear) {
    eng::Log::Warning("UIMaskMgr/Start()/_UICamera is Null ,please Check!");
    return;
  }
  _OriginalUICameraDepth = _UICamear->depth;
}

void UIMaskMgr::OnDestroy() {
  if (_Instance == this) _Instance = nullptr;
}

UIMaskMgr::~UIMaskMgr() {
  if (_Instance == this) _Instance = nullptr;
}

bool UIMaskMgr::MaskColor(UIFormsLucencyType lucency, eng::Color& out) {
  float rgb, a;
  switch (lucency) {
    case UIFormsLucencyType::Lucency:
      rgb = SysDefine::SYS_UIMASK_LUCENCY_COLOR_RGB, a = SysDefine::SYS_UIMASK_LUCENCY_COLOR_A;
      break;
    case UIFormsLucencyType::Translucence:
      rgb = SysDefine::SYS_UIMASK_TRANSLUCENCY_COLOR_RGB, a = SysDefine::SYS_UIMASK_TRANSLUCENCY_COLOR_A;
      break;
    case UIFormsLucencyType::Impenetrable:
      rgb = SysDefine::SYS_UIMASK_IMPENETRABLE_COLOR_RGB, a = SysDefine::SYS_UIMASK_IMPENETRABLE_COLOR_A;
      break;
    case UIFormsLucencyType::OpaqueBlack:
      rgb = SysDefine::SYS_UIMASK_OPAQUE_BLACK_COLOR_RGB, a = SysDefine::SYS_UIMASK_OPAQUE_BLACK_COLOR_A;
      break;
    default:
      return false;
  }
  out = eng::Color::FromFloat(rgb, rgb, rgb, a);
  return true;
}

namespace {
void Tint(eng::Node* mask, const eng::Color& c) {
  mask->SetActive(true);
  if (auto* img = mask->Get<eng::Image>()) img->color = c;
}
}  // namespace

void UIMaskMgr::SetMaskWindow(eng::Node* goDisplayPlane, UIFormsLucencyType lucency) {
  if (_GoTopPlane) _GoTopPlane->SetAsLastSibling();
  if (_GoPopLayerMask) {
    eng::Color c;
    if (lucency == UIFormsLucencyType::Penetrate)
      _GoPopLayerMask->SetActive(false);
    else if (MaskColor(lucency, c))
      Tint(_GoPopLayerMask, c);
    else
      _GoPopLayerMask->SetActive(true);
    if (goDisplayPlane) {
      auto* maskCanvas = _GoPopLayerMask->Get<eng::Canvas>();
      if (auto* viewCanvas = goDisplayPlane->Get<eng::Canvas>(); maskCanvas && viewCanvas)
        maskCanvas->sortingOrder = viewCanvas->sortingOrder - 1;
      _GoPopLayerMask->rect.z = goDisplayPlane->rect.z + 100;
    }
  }
  if (goDisplayPlane) goDisplayPlane->SetAsLastSibling();
  if (_UICamear) _UICamear->depth += SysDefine::SYS_UICAMERA_DEPTH_INCREMENT;
}

void UIMaskMgr::CancelMaskWindow() {
  if (_GoPopLayerMask && _GoPopLayerMask->ActiveInHierarchy()) _GoPopLayerMask->SetActive(false);
  if (_UICamear) _UICamear->depth = _OriginalUICameraDepth;
}

void UIMaskMgr::ShowFixedMask(eng::Node* goDisplayPlane, UIFormsLucencyType lucency) {
  if (!_GoFixedLayerMask) return;
  eng::Color c;
  if (lucency == UIFormsLucencyType::Penetrate) {
    if (_GoFixedLayerMask->ActiveInHierarchy()) _GoFixedLayerMask->SetActive(false);
  } else if (MaskColor(lucency, c)) {
    Tint(_GoFixedLayerMask, c);
  }
  _GoFixedLayerMask->SetAsLastSibling();
  if (goDisplayPlane) goDisplayPlane->SetAsLastSibling();
}

void UIMaskMgr::HideFixedMask() {
  if (_GoFixedLayerMask) _GoFixedLayerMask->SetActive(false);
}

}  // namespace qm

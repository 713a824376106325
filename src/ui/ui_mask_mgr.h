// The masks under dialogs and fixed forms: one pop-up mask that always lies just below the
// pop-up shown last (raising the UI camera's depth while it does), and one fixed mask.
#pragma once

#include "engine/components.h"
#include "engine/node.h"
#include "ui/ui_type.h"

namespace qm {

class UIMaskMgr : public eng::Component {
 public:
  const char* Kind() const override { return "UIMaskMgr"; }
  // The one mask manager; the first call creates its node under the canvas.
  static UIMaskMgr* GetInstance();
  static bool HasInstance() { return _Instance != nullptr; }

  void SetMaskWindow(eng::Node* goDisplayPlane, UIFormsLucencyType lucency);
  void CancelMaskWindow();
  void ShowFixedMask(eng::Node* goDisplayPlane, UIFormsLucencyType lucency);
  void HideFixedMask();

  eng::Node* PopLayerMask() const { return _GoPopLayerMask; }
  eng::Node* FixedLayerMask() const { return _GoFixedLayerMask; }
  float OriginalUICameraDepth() const { return _OriginalUICameraDepth; }

  void Awake() override;
  void OnDestroy() override;
  ~UIMaskMgr() override;

  // The colour of a mask for a lucency; false for Penetrate (no mask) and unknown values.
  static bool MaskColor(UIFormsLucencyType lucency, eng::Color& out);

 private:
  static inline UIMaskMgr* _Instance = nullptr;
  eng::Node* _GoCanvasRoot = nullptr;
  eng::Node* _CanTransformUIScripts = nullptr;
  eng::Node* _GoTopPlane = nullptr;
  eng::Node* _GoPopLayerMask = nullptr;
  eng::Node* _GoFixedLayerMask = nullptr;
  eng::Camera* _UICamear = nullptr;
  float _OriginalUICameraDepth = 0;
};

}  // namespace qm

// The form manager: builds the canvas and UI camera once, shows and closes forms by show mode,
// keeps the registry of shown forms and the normal and pop-up stacks, gives each pop-up its
// sorting order and depth, passes the per-frame update to the top forms and navigates back
// towards the lobby form "MainUI". It also owns the input blocker and the waiting panel.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/components.h"
#include "engine/tween.h"
#include "ui/ui_base.h"
#include "ui/ui_type.h"

namespace qm {

class WaitingPanel;

class UIManager : public eng::Component {
 public:
  using FormPtr = std::shared_ptr<UIBase>;
  using Registry = std::vector<std::pair<std::string, FormPtr>>;  // in order of registration

  const char* Kind() const override { return "UIManager"; }
  static constexpr const char* LobbyUIName = "MainUI";
  static constexpr float CloseAnimaDurration = 0.15f;

  // The one manager of the running engine; the first call builds the canvas and camera.
  // nullptr when no engine runs.
  static UIManager* GetInstance();
  static bool HasInstance();
  // What creates the lobby form (the main menu's Create); the screens set it.
  static std::function<void()>& LobbyCreator();

  // Canvas fields.
  eng::Node* _CanvasTransform = nullptr;
  eng::Node *_CanTransformNormal = nullptr, *_CanTransformFixed = nullptr, *_CanTransformFront = nullptr,
            *_CanTransformMiddle = nullptr, *_CanTransformPopUp = nullptr, *_CanTransformNovice = nullptr,
            *_CanTransformWaiting = nullptr;
  eng::Node* _CanTransformBlock = nullptr;
  eng::Camera* uiCamera = nullptr;
  eng::Camera* ui3DCamera = nullptr;
  eng::Canvas* uiCanvas = nullptr;
  static inline eng::Vec2 canvasReferenceResolution{1080, 1920};

  // Forms.
  Registry _DicALLUIForms;
  std::vector<FormPtr> _StaNormalUIForms;
  std::vector<FormPtr> _StaPopUpForms;
  Registry _DicCurrentShowUIForms;
  eng::Node* fadeOutBlackImage = nullptr;
  eng::Node* hallBg = nullptr;
  FormPtr lastNormalUiBase;
  WaitingPanel* _waitingPanel = nullptr;
  float viewZGap = -200;
  int32_t blockCount = 0;
  eng::SequenceRef closeSequence;

  int32_t GetBaseNodeSortingOrder(UIFormsType type) const;

  bool ShowUIForm(const FormPtr& form);
  bool CloseOrReturnUIForms(const std::string& name);
  void ShowLobbyView();
  void BackAView();
  void FadOutClose(std::function<void()> action);
  FormPtr GetCurrentNormalView() const;
  void RefreshCurrentView();
  void AddToFrontNode(eng::Node* node);
  void AddNormalUIToStack(const FormPtr& form);
  void CloseBindedUiForms(UIBase& form);
  void SetHallBgActive(bool active);
  // The back key's answer while a pop-up shows: its close button (or the view itself, where a
  // tap anywhere closes it) is pressed, as a tap would. False when no pop-up shows or the one on
  // top has nothing that closes it.
  bool PressTopPopUpClose();

  // Input blocker and waiting panel.
  void ShowBlock();
  void HideBlock();
  void SetBlockActive();
  void InitWaitingPanel();
  WaitingPanel* ShowWaitingPanel(const std::string& content, bool showLogoBg, bool needDelayShow);
  void HideWaitingPanel(bool trueHide);

  // The registered form of a name, or nullptr.
  FormPtr GetForm(const std::string& name) const;
  // The layer node a forms type places its views under (nullptr for Waiting).
  eng::Node* LayerOf(UIFormsType type) const;

  void Awake() override;
  void Update(const eng::Time& time) override;
  ~UIManager() override;

 private:
  void InitRootCanvasLoading();
  void SetBaseNodeOrderDic();
  void AttachUIRoot(const FormPtr& form);
  void ResetUISortingOrder(UIBase& form);
  void CloseLastNormalUI(const UIBase& form);
  void ClearPopUpStack();
  void ClearAllShowForms();
  void DestroyAllUINormalRoots();
  void ClearFixedUIFrom();
  void EnterUIFormsCache(const FormPtr& form);
  void ClearNormalCache();
  void RemoveFromStack(const UIBase& form);
  void RemoveFadeOutBlackImage();
  void ManagePopupForms();
  void PushPopUpForms(const FormPtr& form);
  void HideShowingPopView();
  void ShowNoviceGuideView(const FormPtr& form);
  void ShowSimpleView(const FormPtr& form);
  void EnterUIFormToCacheHideOther(const FormPtr& form);
  void EnterUIFormToCacheMix(const FormPtr& form);
  void ExitUIFormsCache(const std::string& name);
  void ExitUIFormsFromCacheAndShowOther();
  void ExitMixUIFormsCache(const std::string& name);
  void PopPopUpForms(const FormPtr& form);
  bool RedisplayPopupForms();
  bool IsCurrentViewLeagueView() const;

  // The registry; a form dropped from it or a stack is kept until the next frame, so that the
  // call that closed it (often its own button) can finish.
  bool Register(const FormPtr& form);
  FormPtr Unregister(const std::string& name);
  // The name the form is registered under, or "" when it is not registered.
  std::string RegisteredName(const UIBase& form) const;
  // Unregisters form only when it is the one registered under its name: another form may
  // have taken the name since.
  void UnregisterIfSame(const FormPtr& form);
  void Retire(FormPtr form);
  static void DestroyView(UIBase& form);

  std::map<UIFormsType, int32_t> baseNodeOrderDic;
  std::vector<FormPtr> retired_;
};

}  // namespace qm

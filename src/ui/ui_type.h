// The descriptor every form carries, its three enumerations and the framework's fixed names.
#pragma once

#include <cstdint>
#include <string>

namespace qm {

// The layer node that receives a form's view.
enum class UIFormsType : int32_t {
  Normal = 0,
  Fixed = 1,
  Middle = 2,
  PopUp = 3,
  NoviceGuide = 4,
  Front = 5,
  Waiting = 6
};

// What the form manager does when the form is shown and closed.
enum class UIFormsShowMode : int32_t {
  Normal = 0,
  ReverseChange = 1,
  HideOther = 2,
  PopUp = 3,
  Mixed = 4,
  NoviceGuide = 5,
  Simple = 6,
};

// The mask under a pop-up or fixed form.
enum class UIFormsLucencyType : int32_t {
  Lucency = 0,
  Translucence = 1,
  Impenetrable = 2,
  Penetrate = 3,
  OpaqueBlack = 4
};

// Owned by its form; Create or Init sets the fields the form needs before it is shown.
struct UIType {
  bool IsClearAllOtherView = false;
  bool IsClearReverseChange = false;
  bool IsClearPopUp = false;
  bool IsNeedPush = true;
  bool NoHidePopUp = false;
  bool IsGuide = false;
  bool CanPopMessage = false;
  bool IsOverAllPop = true;
  bool IsRefreshCurrentNormalViewWhenIsLastPopClosed = false;
  bool NeedBind = true;
  bool IsLobbyView = false;
  bool IsForcedPop = false;
  bool PopUpNeedAnime = true;
  bool IsNeedHideWhenGuiding = true;
  UIFormsType UIForms_Type = UIFormsType::Normal;
  UIFormsShowMode UIForms_ShowMode = UIFormsShowMode::Normal;
  UIFormsLucencyType UIForms_LucencyType = UIFormsLucencyType::Translucence;
  bool IsHideNormalView = false;
  std::string LinkUIName;
};

struct SysDefine {
  static constexpr const char* SYS_PATH_CANVAS = "Prefabs/UIBase/UICanvas";
  static constexpr const char* SYS_PATH_UICAMERA = "Prefabs/UIBase/UICamera";
  static constexpr const char* SYS_PATH_UIFormConfigJson = "Config/Index/PrefabPathJson";
  static constexpr const char* SYS_PATH_SpriteConfigJson = "Config/Index/SpriteIndex";
  static constexpr const char* SYS_PATH_ConfigJson = "Config/Index/ConfigIndex";
  static constexpr const char* SYS_TAG_CANVAS = "_TagCanvas";
  static constexpr const char* SYS_TAG_UICAMERA = "_TagUICamera";
  static constexpr const char* SYS_TAG_GAMECONTROLLER = "_TagGameController";
  static constexpr const char* SYS_TAG_NOREFLECTIONTILE = "_TagNoReflectionTile";
  static constexpr const char* SYS_TAG_CLONETILE = "_TagCloneTile";
  static constexpr const char* SYS_TAG_GUIDEZKEEPUI = "_TagGuideZKeepUI";
  static constexpr const char* SYS_CANVAS_NORMAL_NODE_NAME = "Normal";
  static constexpr const char* SYS_CANVAS_FIXED_NODE_NAME = "Fixed";
  static constexpr const char* SYS_CANVAS_POPUP_NODE_NAME = "PopUp";
  static constexpr const char* SYS_CANVAS_WAITING_NODE_NAME = "Waiting";
  static constexpr const char* SYS_CANVAS_FRONT_NODE_NAME = "Front";
  static constexpr const char* SYS_CANVAS_MIDDLE_NODE_NAME = "Middle";
  static constexpr const char* SYS_CANVAS_NOVICE_NODE_NAME = "Novice";
  static constexpr const char* SYS_CANVAS_BLOCK_NODE_NAME = "BlockInput";
  static constexpr const char* SYS_CANVAS_UISCRIPTS_NODE_NAME = "_UIScripts";
  static constexpr const char* SYS_CANVAS_POPLAYERMASK_NODE_NAME = "PopLayerMask";
  static constexpr const char* SYS_CANVAS_FIXEDLAYERMASK_NODE_NAME = "FixedLayerMask";
  static constexpr float SYS_UIMASK_LUCENCY_COLOR_RGB = 1.0f;
  static constexpr float SYS_UIMASK_LUCENCY_COLOR_A = 0.0f;
  static constexpr float SYS_UIMASK_TRANSLUCENCY_COLOR_RGB = 0.0f;
  static constexpr float SYS_UIMASK_TRANSLUCENCY_COLOR_A = 180.0f / 255.0f;
  static constexpr float SYS_UIMASK_IMPENETRABLE_COLOR_RGB = 0.0f;
  static constexpr float SYS_UIMASK_IMPENETRABLE_COLOR_A = 200.0f / 255.0f;
  static constexpr float SYS_UIMASK_OPAQUE_BLACK_COLOR_RGB = 0.0f;
  static constexpr float SYS_UIMASK_OPAQUE_BLACK_COLOR_A = 1.0f;
  static constexpr int32_t SYS_UICAMERA_DEPTH_INCREMENT = 100;
};

}  // namespace qm

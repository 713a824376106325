// The engine's own components: pictures, labels, buttons, canvases, opacity groups, cameras,
// text fields, scroll views, masks and animators with integer parameters.
#pragma once

#include <map>
#include <string>

#include "engine/node.h"
#include "engine/render.h"
#include "engine/signal.h"

namespace eng {

// Engine kind bits for Component::EngineKinds.
enum EngineKind : uint32_t {
  kKindImage = 1u << 0,
  kKindText = 1u << 1,
  kKindButton = 1u << 2,
  kKindCanvas = 1u << 3,
  kKindCanvasGroup = 1u << 4,
  kKindCamera = 1u << 5,
  kKindInputField = 1u << 6,
  kKindScrollView = 1u << 7,
  kKindMask = 1u << 8,
};

class Image : public Component {
 public:
  enum class Type : uint8_t { Simple, Sliced, Filled };
  const char* Kind() const override { return "Image"; }
  uint32_t EngineKinds() const override { return kKindImage; }

  std::string sprite;  // resource path; empty draws a plain colour
  Color color;
  Type type = Type::Simple;
  float border[4] = {0, 0, 0, 0};  // nine-slice borders in sprite pixels: left, top, right, bottom
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1.0f;
  int fillOrigin = 0;
  bool fillClockwise = true;
  float cornerRadius = 0;  // in the node's units
  bool raycastTarget = true;

  // Sets the node's size to the picture's size in pixels (no-op when it is missing).
  void SetNativeSize();

 private:
  friend class Composer;
  std::string checkedSprite_;  // the sprite last looked up, so a missing one is reported once
};

class Text : public Component {
 public:
  const char* Kind() const override { return "Text"; }
  uint32_t EngineKinds() const override { return kKindText; }
  std::string text;
  std::string font = "Fonts/QuillmarSans";
  float size = 32;  // in the node's units
  Color color{0, 0, 0, 255};
  HAlign halign = HAlign::Center;
  VAlign valign = VAlign::Middle;
  bool wrap = true;
  bool raycastTarget = false;  // labels do not catch the pointer unless asked to

  // Takes another label's words and look (not its hit-testing), for labels made as copies.
  void CopyLook(const Text& o) {
    text = o.text;
    font = o.font;
    size = o.size;
    color = o.color;
    halign = o.halign;
    valign = o.valign;
    wrap = o.wrap;
  }
};

class Button : public Component {
 public:
  const char* Kind() const override { return "Button"; }
  uint32_t EngineKinds() const override { return kKindButton; }
  bool interactable = true;
  Color pressedColor{200, 200, 200, 255};   // multiplies the node's image while pressed
  Color disabledColor{200, 200, 200, 128};  // ... and while not interactable
  Signal<> onClick, onPress, onRelease;

  // Not interactable itself, or under an opacity group that is not.
  bool IsInteractable() const;
  bool Pressed() const { return pressed_; }
  Color Tint() const;

  bool HandlesPointer() const override { return true; }
  bool AcceptsFocus() const override { return IsInteractable(); }
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnPointerClick(const PointerEvent& e) override;
  void OnDisable() override { pressed_ = false; }
  // A drag that turned into scrolling cancels the press without a click.
  void CancelPress() { pressed_ = false; }

 private:
  bool pressed_ = false;
};

class Camera : public Component {
 public:
  const char* Kind() const override { return "Camera"; }
  uint32_t EngineKinds() const override { return kKindCamera; }
  float depth = 0;  // cameras draw in rising depth
  Color background{0, 0, 0, 255};
};

// A canvas starts a drawing layer: root canvases always, nested ones when overrideSorting is
// set. Layers draw in rising (camera depth, sorting order), then in hierarchy order.
class Canvas : public Component {
 public:
  // How a root canvas meets the window. FitDesignArea: the canvas is the 1080-wide design
  // area, 1920 to 2160 high, fitted into the window. MatchWidth: the canvas spans the whole
  // window, 1080 units wide and as high as the window's shape makes it; a safe-area fitter
  // then places the content inside it and bars cover the rest.
  enum class Scale : uint8_t { FitDesignArea, MatchWidth };
  const char* Kind() const override { return "Canvas"; }
  uint32_t EngineKinds() const override { return kKindCanvas; }
  Scale scale = Scale::FitDesignArea;
  int sortingOrder = 0;
  bool overrideSorting = false;
  Camera* camera = nullptr;  // the camera that draws the canvas; none means depth 0
  // The sorting order in effect for the node's layer.
  static int SortingOrderOf(const Node* node);
};

class CanvasGroup : public Component {
 public:
  const char* Kind() const override { return "CanvasGroup"; }
  uint32_t EngineKinds() const override { return kKindCanvasGroup; }
  float alpha = 1.0f;          // multiplies the opacity of everything below
  bool interactable = true;    // buttons below stop reacting
  bool blocksRaycasts = true;  // false: nothing below is hit by the pointer
};

class InputField : public Component {
 public:
  const char* Kind() const override { return "InputField"; }
  uint32_t EngineKinds() const override { return kKindInputField; }
  std::string text, placeholder;
  int characterLimit = 0;  // code points; 0 is unlimited
  std::string font = "Fonts/QuillmarSans";
  float size = 32;
  Color color{0, 0, 0, 255};
  Color placeholderColor{128, 128, 128, 255};
  bool interactable = true;
  Signal<const std::string&> onValueChanged, onEndEdit;

  bool Focused() const { return focused_; }
  void SetFocused(bool focused);
  // Sets the text (cut to the limit) and tells the listeners when it changed.
  void SetText(const std::string& value);
  void Append(const std::string& utf8);
  void Backspace();

  bool HandlesPointer() const override { return true; }
  bool AcceptsFocus() const override { return interactable; }
  void OnPointerClick(const PointerEvent& e) override;
  void OnDeselect() override;
  void OnDisable() override;

 private:
  bool focused_ = false;
};

// Scrolls its content node inside its own rectangle, which also clips what is drawn and hit.
class ScrollView : public Component {
 public:
  const char* Kind() const override { return "ScrollView"; }
  uint32_t EngineKinds() const override { return kKindScrollView; }
  Node* content = nullptr;
  bool vertical = true, horizontal = false;
  float wheelStep = 80;  // window pixels per wheel notch
  // Drag hooks for lists that react to the player's drag (snapping, paging, loading more):
  // the pointer position in window pixels when the drag starts, at each move (after the
  // content moved) and when it is released.
  Signal<Vec2> onBeginDrag, onDrag, onEndDrag;
  // Moves the content by a window-pixel offset, kept so the content covers the view (or sits
  // at its top-left edge when smaller). Returns the offset actually applied.
  Vec2 ScrollBy(Vec2 deltaPx);
};

// Clips its subtree, for drawing and for the pointer, to its node's rectangle.
class Mask : public Component {
 public:
  const char* Kind() const override { return "Mask"; }
  uint32_t EngineKinds() const override { return kKindMask; }
  bool showMaskGraphic = true;
};

class Animator : public Component {
 public:
  const char* Kind() const override { return "Animator"; }
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;
  Signal<const std::string&, int> onParameterChanged;

 private:
  std::map<std::string, int> ints_;
};

// Counts UTF-8 code points.
size_t Utf8Length(const std::string& s);

}  // namespace eng

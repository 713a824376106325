// Routes raw input to nodes: presses and clicks to the topmost pointer target (through its
// nearest handler), the selected element, drag and wheel to scroll views, typed text to the
// focused input field, and the back key. Also keeps the per-frame input state.
#pragma once

#include <vector>

#include "engine/compositor.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/signal.h"

namespace eng {

class Platform;
class ScrollView;

class EventSystem {
 public:
  static constexpr float kDragThreshold = 10;  // window pixels before a press becomes a drag

  // Clears the "this frame" flags; called before the frame's events.
  void BeginFrame();
  // Handles one event; hits are the current pointer targets in final order.
  void Route(const InputEvent& e, const std::vector<HitTarget>& hits, Platform* platform);
  // Nodes under a point, topmost first.
  static std::vector<Node*> RaycastAll(Vec2 p, const std::vector<HitTarget>& hits);
  // The nearest node at or above n with a component that handles the pointer.
  static Node* HandlerOf(Node* n);

  Node* Selected() const { return selected_; }
  void SetSelected(Node* node);
  Node* Pressed() const { return pressed_; }
  Node* UnderPointer() const { return under_; }
  Vec2 PointerPosition() const { return pointer_; }
  bool PointerHeld() const { return held_; }
  bool PointerDownThisFrame() const { return downThisFrame_; }
  bool PointerUpThisFrame() const { return upThisFrame_; }
  bool BackThisFrame() const { return backThisFrame_; }
  bool Dragging() const { return dragging_; }
  Signal<> onBack;

  // Drops every reference to a node that is going away.
  void Forget(const Node& node);

 private:
  void PointerDown(Vec2 p, const std::vector<HitTarget>& hits);
  void PointerMove(Vec2 p, const std::vector<HitTarget>& hits);
  void PointerUp(Vec2 p, const std::vector<HitTarget>& hits);
  void Wheel(float wheelY, const std::vector<HitTarget>& hits);
  void TextEvent(const InputEvent& e);
  // Finds what is under p and tells handlers the pointer entered or left them.
  void Hover(Vec2 p, const std::vector<HitTarget>& hits);

  Node* selected_ = nullptr;
  Node* pressed_ = nullptr;
  Node* under_ = nullptr;
  Node* hovered_ = nullptr;   // the handler under the pointer
  Node* dragNode_ = nullptr;  // node of the scroll view a press may drag
  Vec2 pointer_, pressAt_;
  bool held_ = false, dragging_ = false;
  bool downThisFrame_ = false, upThisFrame_ = false, backThisFrame_ = false;
  bool textInputOn_ = false;
};

}  // namespace eng

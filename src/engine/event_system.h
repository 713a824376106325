// Routes raw input to nodes: presses and clicks to the topmost pointer target (through its
// nearest handler), the selected element, drag and wheel to scroll views, typed text to the
// focused input field, the back key, and keyboard play: the arrow keys move a focus over the
// elements that accept it and Enter or Space taps the focused one through the pointer path.
// Also keeps the per-frame input state and whether the window has the input focus.
#pragma once

#include <functional>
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
  // Letter and function keys ("p", "f1"). A plain letter is text while an input field is being
  // edited and is not reported then; with Control, and a function key, it always is.
  bool KeyThisFrame(const std::string& key, bool ctrl = false) const;
  Signal<const std::string&, bool> onKey;

  // Keyboard focus: the element the arrow keys last moved to (or the last one pressed that
  // accepts the focus). Drawn with a ring while keyboard play is on, that is from the first
  // arrow key until the next real pointer press.
  Node* Focused() const { return focused_; }
  bool FocusVisible() const { return focused_ && focusVisible_; }
  // Moves the focus to node (none clears it) and shows the ring; a node inside a scroll view
  // is scrolled into view.
  void SetFocused(Node* node);
  // Keeps the keyboard focus among the elements inside node (a guide's step waiting for one of
  // its tiles); nullptr: anywhere. When something inside would take the focus but a dialog covers
  // all of it, the focus may go anywhere again; when nothing inside takes it, it waits.
  void SetFocusScope(Node* node) { focusScope_ = node; }
  Node* FocusScope() const { return focusScope_; }
  // The window-pixel clip the focused element is seen through, when it is inside one.
  bool FocusClip(RectF& clip) const;
  // Where Enter or Space would tap: the centre of the focused element when nothing covers
  // it. Otherwise the focus moves to the reachable element nearest the centre of the screen
  // (shown, not tapped) and the answer is false.
  bool ActivationPoint(const std::vector<HitTarget>& hits, Vec2 window, Vec2& point);

  // The window has the input focus (true until a platform says otherwise). Listeners hear
  // every change: a game pauses when it goes, and the player resumes by choice.
  bool AppFocused() const { return appFocused_; }
  Signal<bool> onAppFocus;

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
  void Navigate(InputEvent::Type dir, const std::vector<HitTarget>& hits, Vec2 window);
  void SetAppFocused(bool focused);

 public:
  // An element that may take the keyboard focus, with the rectangle it is reached by.
  struct FocusCandidate {
    Node* node = nullptr;
    RectF rect;
  };
  // Every element on screen that accepts the focus and that a tap at its centre would reach
  // (inside a scroll view: whose view a tap would reach, since it can be scrolled to).
  static std::vector<FocusCandidate> FocusCandidates(const std::vector<HitTarget>& hits);
  // The candidates the focus may move among now: those inside the focus scope (see there).
  std::vector<FocusCandidate> ScopedCandidates(const std::vector<HitTarget>& hits) const;
  // A tap at the element's centre would reach it (or, inside a scroll view, its view).
  static bool Reachable(Node* handler, const std::vector<HitTarget>& hits);
  // An input field is taking typed text (Enter ends the edit rather than tapping).
  bool EditingText() const;

 private:
  Node* focused_ = nullptr;
  Node* focusScope_ = nullptr;
  bool focusVisible_ = false;
  bool appFocused_ = true;
  bool synthetic_ = false;  // routing the pointer events of a keyboard tap

  Node* selected_ = nullptr;
  Node* pressed_ = nullptr;
  Node* under_ = nullptr;
  Node* hovered_ = nullptr;   // the handler under the pointer
  Node* dragNode_ = nullptr;  // node of the scroll view a press may drag
  Vec2 pointer_, pressAt_;
  bool held_ = false, dragging_ = false;
  bool downThisFrame_ = false, upThisFrame_ = false, backThisFrame_ = false;
  std::vector<std::pair<std::string, bool>> keysThisFrame_;
  bool textInputOn_ = false;
  Vec2 window_;  // window size, for where keyboard play starts

  friend class Engine;
};

}  // namespace eng

// Pointer, key and text routing.
#include "engine/event_system.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/components.h"
#include "engine/log.h"
#include "engine/platform.h"

namespace eng {
namespace {

// Calls a pointer hook on every handling component of a node; a throwing handler is logged
// and the game goes on.
template <typename Fn>
void Deliver(Node* node, Fn&& fn) {
  if (!node) return;
  std::vector<Component*> list;
  for (auto& c : node->Components())
    if (c->HandlesPointer() && c->IsActiveAndEnabled()) list.push_back(c.get());
  for (Component* c : list) {
    try {
      fn(*c);
    } catch (const std::exception& e) {
      Log::Error(std::string("pointer handler of ") + node->Name() + " failed: " + e.what());
    } catch (...) {
      Log::Error("pointer handler of " + node->Name() + " failed");
    }
  }
}

ScrollView* ScrollOf(Node* n) {
  for (; n; n = n->Parent())
    if (auto* s = n->Get<ScrollView>(); s && s->IsActiveAndEnabled()) return s;
  return nullptr;
}

InputField* FocusedField(Node* selected) {
  if (!selected) return nullptr;
  auto* f = selected->Get<InputField>();
  return f && f->Focused() && f->IsActiveAndEnabled() ? f : nullptr;
}

Vec2 Centre(const RectF& r) {
  return {r.x + r.w / 2, r.y + r.h / 2};
}

// The node that would answer a tap at p: the handler of the topmost target there.
Node* TapReceiver(Vec2 p, const std::vector<HitTarget>& hits) {
  auto under = EventSystem::RaycastAll(p, hits);
  return under.empty() ? nullptr : EventSystem::HandlerOf(under.front());
}

bool AcceptsFocus(Node* n) {
  if (!n || !n->ActiveInHierarchy()) return false;
  for (auto& c : n->Components())
    if (c->IsActiveAndEnabled() && c->AcceptsFocus()) return true;
  return false;
}

}  // namespace

std::vector<EventSystem::FocusCandidate> EventSystem::FocusCandidates(const std::vector<HitTarget>& hits) {
  std::vector<FocusCandidate> out;
  std::vector<Node*> seen;
  for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
    Node* handler = HandlerOf(it->node);
    if (!AcceptsFocus(handler) || std::find(seen.begin(), seen.end(), handler) != seen.end()) continue;
    seen.push_back(handler);
    const RectF& r = handler->ScreenRect();
    if (r.w <= 0 || r.h <= 0) continue;
    if (Reachable(handler, hits)) out.push_back({handler, r});
  }
  return out;
}

std::vector<EventSystem::FocusCandidate> EventSystem::ScopedCandidates(
    const std::vector<HitTarget>& hits) const {
  std::vector<FocusCandidate> all = FocusCandidates(hits);
  if (!focusScope_ || !focusScope_->ActiveInHierarchy()) return all;
  std::vector<FocusCandidate> inside;
  for (const FocusCandidate& c : all)
    if (c.node->IsDescendantOf(focusScope_)) inside.push_back(c);
  if (!inside.empty()) return inside;
  // Nothing inside is reachable: covered by a dialog (the focus goes to it), or nothing there
  // takes the focus now (it waits).
  for (const HitTarget& hit : hits) {
    Node* handler = HandlerOf(hit.node);
    const RectF& r = handler ? handler->ScreenRect() : RectF{};
    if (AcceptsFocus(handler) && handler->IsDescendantOf(focusScope_) && r.w > 0 && r.h > 0) return all;
  }
  return inside;
}

bool EventSystem::Reachable(Node* handler, const std::vector<HitTarget>& hits) {
  if (!handler || !handler->ActiveInHierarchy()) return false;
  Vec2 c = Centre(handler->ScreenRect());
  ScrollView* scroll = ScrollOf(handler->Parent());
  if (scroll && !scroll->GetNode()->ScreenRect().Contains(c.x, c.y)) {
    // Scrolled out of sight: reachable when its list is, at the nearest point of the view.
    const RectF& v = scroll->GetNode()->ScreenRect();
    Vec2 p{std::clamp(c.x, v.x + 1, v.x + v.w - 1), std::clamp(c.y, v.y + 1, v.y + v.h - 1)};
    auto under = RaycastAll(p, hits);
    return !under.empty() && under.front()->IsDescendantOf(scroll->GetNode());
  }
  return TapReceiver(c, hits) == handler;
}

void EventSystem::SetFocused(Node* node) {
  focused_ = node;
  focusVisible_ = node != nullptr;
  if (!node) return;
  if (ScrollView* scroll = ScrollOf(node->Parent())) {
    const RectF& v = scroll->GetNode()->ScreenRect();
    const RectF& r = node->ScreenRect();
    Vec2 d;
    if (r.y < v.y || r.h > v.h)
      d.y = v.y - r.y;
    else if (r.y + r.h > v.y + v.h)
      d.y = v.y + v.h - (r.y + r.h);
    if (r.x < v.x || r.w > v.w)
      d.x = v.x - r.x;
    else if (r.x + r.w > v.x + v.w)
      d.x = v.x + v.w - (r.x + r.w);
    if (d.x != 0 || d.y != 0) scroll->ScrollBy(d);
  }
}

bool EventSystem::FocusClip(RectF& clip) const {
  if (!focused_) return false;
  ScrollView* scroll = ScrollOf(focused_->Parent());
  if (!scroll) return false;
  clip = scroll->GetNode()->ScreenRect();
  return true;
}

void EventSystem::Navigate(InputEvent::Type dir, const std::vector<HitTarget>& hits, Vec2 window) {
  auto candidates = ScopedCandidates(hits);
  if (candidates.empty()) return;
  auto current = std::find_if(candidates.begin(), candidates.end(),
                              [&](const FocusCandidate& c) { return c.node == focused_; });
  if (current == candidates.end() || !focusVisible_) {
    // Keyboard play starts (or the focus went away under a dialog): show the ring on the
    // element still focused, or on the one nearest the centre of the screen.
    if (current != candidates.end()) {
      SetFocused(focused_);
      return;
    }
    Vec2 mid{window.x / 2, window.y / 2};
    auto best = std::min_element(candidates.begin(), candidates.end(), [&](const auto& a, const auto& b) {
      Vec2 ca = Centre(a.rect), cb = Centre(b.rect);
      return std::hypot(ca.x - mid.x, ca.y - mid.y) < std::hypot(cb.x - mid.x, cb.y - mid.y);
    });
    SetFocused(best->node);
    return;
  }
  // The nearest element in the direction of the key, keeping to its row or column: a step
  // sideways counts twice as much as a step along.
  using T = InputEvent::Type;
  Vec2 from = Centre(current->rect);
  const FocusCandidate* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (const FocusCandidate& c : candidates) {
    if (c.node == focused_) continue;
    Vec2 to = Centre(c.rect);
    float dx = to.x - from.x, dy = to.y - from.y;
    float along = dir == T::NavigateRight  ? dx
                  : dir == T::NavigateLeft ? -dx
                  : dir == T::NavigateDown ? dy
                                           : -dy;
    float across = dir == T::NavigateLeft || dir == T::NavigateRight ? std::fabs(dy) : std::fabs(dx);
    if (along < 1) continue;
    float score = along + 2 * across;
    if (score < bestScore) bestScore = score, best = &c;
  }
  if (best) SetFocused(best->node);
}

bool EventSystem::ActivationPoint(const std::vector<HitTarget>& hits, Vec2 window, Vec2& point) {
  bool allowed = true;  // inside the focus scope, when there is one
  if (focusScope_) {
    auto candidates = ScopedCandidates(hits);
    allowed = std::any_of(candidates.begin(), candidates.end(),
                          [&](const FocusCandidate& c) { return c.node == focused_; });
  }
  if (focused_ && focusVisible_ && allowed && focused_->ActiveInHierarchy()) {
    Vec2 c = Centre(focused_->ScreenRect());
    if (TapReceiver(c, hits) == focused_) {
      point = c;
      return true;
    }
  }
  focusVisible_ = false;
  Navigate(InputEvent::Type::NavigateDown, hits, window);
  return false;
}

bool EventSystem::EditingText() const {
  return FocusedField(selected_) != nullptr;
}

void EventSystem::SetAppFocused(bool focused) {
  if (focused == appFocused_) return;
  appFocused_ = focused;
  // A press held while the window went away never gets its release.
  if (!focused && held_) {
    Node* was = pressed_;
    pressed_ = nullptr;
    held_ = dragging_ = false;
    dragNode_ = nullptr;
    PointerEvent pe{pointer_, was};
    Deliver(was, [&](Component& c) { c.OnPointerUp(pe); });
  }
  onAppFocus.Invoke(focused);
}

void EventSystem::BeginFrame() {
  downThisFrame_ = upThisFrame_ = backThisFrame_ = false;
  keysThisFrame_.clear();
}

bool EventSystem::KeyThisFrame(const std::string& key, bool ctrl) const {
  return std::find(keysThisFrame_.begin(), keysThisFrame_.end(), std::make_pair(key, ctrl)) !=
         keysThisFrame_.end();
}

std::vector<Node*> EventSystem::RaycastAll(Vec2 p, const std::vector<HitTarget>& hits) {
  std::vector<Node*> out;
  for (auto it = hits.rbegin(); it != hits.rend(); ++it)
    if (it->node->ActiveInHierarchy() && it->Contains(p)) out.push_back(it->node);
  return out;
}

Node* EventSystem::HandlerOf(Node* n) {
  for (; n; n = n->Parent())
    for (auto& c : n->Components())
      if (c->HandlesPointer() && c->IsActiveAndEnabled()) return n;
  return nullptr;
}

void EventSystem::SetSelected(Node* node) {
  if (node == selected_) return;
  Node* old = selected_;
  selected_ = node;
  Deliver(old, [](Component& c) { c.OnDeselect(); });
  Deliver(node, [](Component& c) { c.OnSelect(); });
}

void EventSystem::Route(const InputEvent& e, const std::vector<HitTarget>& hits, Platform* platform) {
  using T = InputEvent::Type;
  if (platform) window_ = platform->WindowSize();
  switch (e.type) {
    case T::PointerDown:
      PointerDown({e.x, e.y}, hits);
      break;
    case T::PointerMove:
      PointerMove({e.x, e.y}, hits);
      break;
    case T::PointerUp:
      PointerUp({e.x, e.y}, hits);
      break;
    case T::Wheel:
      Wheel(e.wheelY, hits);
      break;
    case T::BackKey:
      backThisFrame_ = true;
      onBack.Invoke();
      break;
    case T::TextInput:
    case T::KeyBackspace:
    case T::KeyEnter:
      TextEvent(e);
      break;
    case T::NavigateUp:
    case T::NavigateDown:
    case T::NavigateLeft:
    case T::NavigateRight:
      if (!FocusedField(selected_)) Navigate(e.type, hits, window_);
      break;
    case T::FocusGained:
    case T::FocusLost:
      SetAppFocused(e.type == T::FocusGained);
      break;
    case T::Key:
      if (e.key.empty() || (!e.ctrl && e.key.size() == 1 && FocusedField(selected_))) break;  // text
      keysThisFrame_.emplace_back(e.key, e.ctrl);
      onKey.Invoke(e.key, e.ctrl);
      break;
    case T::Activate:  // the engine turns it into a tap before routing
    case T::Resize:
    case T::Quit:
      break;
  }
  bool wantText = FocusedField(selected_) != nullptr;
  if (platform && wantText != textInputOn_) platform->SetTextInput(wantText);
  textInputOn_ = wantText;
}

void EventSystem::Hover(Vec2 p, const std::vector<HitTarget>& hits) {
  auto under = RaycastAll(p, hits);
  under_ = under.empty() ? nullptr : under.front();
  Node* now = HandlerOf(under_);
  if (now == hovered_) return;
  Node* was = hovered_;
  hovered_ = now;
  PointerEvent pe{p, was};
  Deliver(was, [&](Component& c) { c.OnPointerExit(pe); });
  pe.target = now;
  Deliver(now, [&](Component& c) { c.OnPointerEnter(pe); });
}

void EventSystem::PointerDown(Vec2 p, const std::vector<HitTarget>& hits) {
  pointer_ = pressAt_ = p;
  held_ = downThisFrame_ = true;
  dragging_ = false;
  Hover(p, hits);
  pressed_ = HandlerOf(under_);
  ScrollView* scroll = ScrollOf(under_);
  dragNode_ = scroll ? scroll->GetNode() : nullptr;
  SetSelected(pressed_);
  if (!synthetic_) {
    // The pointer takes over from the keyboard: no ring, but the arrows go on from here.
    focusVisible_ = false;
    if (AcceptsFocus(pressed_)) focused_ = pressed_;
  }
  PointerEvent pe{p, pressed_};
  Deliver(pressed_, [&](Component& c) { c.OnPointerDown(pe); });
}

void EventSystem::PointerMove(Vec2 p, const std::vector<HitTarget>& hits) {
  Vec2 last = pointer_;
  pointer_ = p;
  Hover(p, hits);
  if (!held_ || !dragNode_) return;
  auto* scroll = dragNode_->Get<ScrollView>();
  if (!scroll) return;
  if (!dragging_ && std::hypot(p.x - pressAt_.x, p.y - pressAt_.y) >= kDragThreshold) {
    dragging_ = true;
    // The press turns into a drag: the pressed element is released without a click.
    Node* was = pressed_;
    pressed_ = nullptr;
    PointerEvent pe{p, was};
    Deliver(was, [&](Component& c) { c.OnPointerUp(pe); });
    last = pressAt_;
    scroll->onBeginDrag.Invoke(pressAt_);
  }
  if (dragging_) {
    scroll->ScrollBy({p.x - last.x, p.y - last.y});
    scroll->onDrag.Invoke(p);
  }
}

void EventSystem::PointerUp(Vec2 p, const std::vector<HitTarget>& hits) {
  pointer_ = p;
  held_ = false;
  upThisFrame_ = true;
  Hover(p, hits);
  Node* was = pressed_;
  pressed_ = nullptr;
  bool dragged = dragging_;
  dragging_ = false;
  if (dragged && dragNode_)
    if (auto* scroll = dragNode_->Get<ScrollView>()) scroll->onEndDrag.Invoke(p);
  dragNode_ = nullptr;
  if (!was) return;
  PointerEvent pe{p, was};
  Deliver(was, [&](Component& c) { c.OnPointerUp(pe); });
  // A click needs the release over the element that was pressed.
  if (!dragged && was->ActiveInHierarchy() && HandlerOf(under_) == was)
    Deliver(was, [&](Component& c) { c.OnPointerClick(pe); });
}

void EventSystem::Wheel(float wheelY, const std::vector<HitTarget>& hits) {
  auto under = RaycastAll(pointer_, hits);
  if (under.empty()) return;
  if (ScrollView* s = ScrollOf(under.front())) s->ScrollBy({0, wheelY * s->wheelStep});
}

void EventSystem::TextEvent(const InputEvent& e) {
  InputField* f = FocusedField(selected_);
  if (!f) return;
  if (e.type == InputEvent::Type::TextInput)
    f->Append(e.text);
  else if (e.type == InputEvent::Type::KeyBackspace)
    f->Backspace();
  else
    f->OnDeselect();  // Enter ends the edit
}

void EventSystem::Forget(const Node& node) {
  if (selected_ == &node) selected_ = nullptr;
  if (focused_ == &node) focused_ = nullptr;
  if (focusScope_ == &node) focusScope_ = nullptr;
  if (pressed_ == &node) pressed_ = nullptr;
  if (under_ == &node) under_ = nullptr;
  if (hovered_ == &node) hovered_ = nullptr;
  if (dragNode_ == &node) dragNode_ = nullptr;
}

}  // namespace eng

// Pointer, key and text routing.
#include "engine/event_system.h"

#include <cmath>
#include <exception>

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

}  // namespace

void EventSystem::BeginFrame() {
  downThisFrame_ = upThisFrame_ = backThisFrame_ = false;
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
  if (pressed_ == &node) pressed_ = nullptr;
  if (under_ == &node) under_ = nullptr;
  if (hovered_ == &node) hovered_ = nullptr;
  if (dragNode_ == &node) dragNode_ = nullptr;
}

}  // namespace eng

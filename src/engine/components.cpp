// Behaviour of the engine's own components.
#include "engine/components.h"

#include <algorithm>

#include "engine/platform.h"
#include "engine/resources.h"

namespace eng {

size_t Utf8Length(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

void Image::SetNativeSize() {
  if (auto s = Resources::LoadSprite(sprite); s && s->size.x > 0) GetNode()->rect.sizeDelta = s->size;
}

bool Button::IsInteractable() const {
  if (!interactable) return false;
  for (const Node* n = GetNode(); n; n = n->Parent())
    if (auto* g = n->Get<CanvasGroup>(); g && !g->interactable) return false;
  return true;
}

Color Button::Tint() const {
  if (!IsInteractable()) return disabledColor;
  return pressed_ ? pressedColor : Color{};
}

void Button::OnPointerDown(const PointerEvent&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  onPress.Invoke();
}

void Button::OnPointerUp(const PointerEvent&) {
  if (!pressed_) return;
  pressed_ = false;
  onRelease.Invoke();
}

void Button::OnPointerClick(const PointerEvent&) {
  if (IsInteractable()) onClick.Invoke();
}

int Canvas::SortingOrderOf(const Node* node) {
  for (const Node* n = node; n; n = n->Parent())
    if (auto* c = n->Get<Canvas>(); c && (c->overrideSorting || !n->Parent())) return c->sortingOrder;
  return 0;
}

void InputField::SetFocused(bool focused) {
  focused_ = focused && interactable;
}

void InputField::SetText(const std::string& value) {
  std::string cut = value;
  if (characterLimit > 0 && Utf8Length(cut) > static_cast<size_t>(characterLimit)) {
    size_t points = 0, i = 0;
    for (; i < cut.size(); ++i)
      if ((static_cast<unsigned char>(cut[i]) & 0xC0) != 0x80 &&
          points++ == static_cast<size_t>(characterLimit))
        break;
    cut.resize(i);
  }
  if (cut == text) return;
  text = cut;
  onValueChanged.Invoke(text);
}

void InputField::Append(const std::string& utf8) {
  SetText(text + utf8);
}

void InputField::Backspace() {
  if (text.empty()) return;
  size_t i = text.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  SetText(text.substr(0, i));
}

void InputField::OnPointerClick(const PointerEvent&) {
  SetFocused(true);
}

void InputField::OnDeselect() {
  if (!focused_) return;
  focused_ = false;
  onEndEdit.Invoke(text);
}

void InputField::OnDisable() {
  focused_ = false;
}

Vec2 ScrollView::ScrollBy(Vec2 delta) {
  if (!content) return {};
  const RectF& view = GetNode()->ScreenRect();
  const RectF& c = content->ScreenRect();
  auto clampAxis = [](float d, float pos, float len, float viewPos, float viewLen) {
    if (len <= viewLen) return viewPos - pos;  // smaller than the view: pinned to its start
    return std::clamp(pos + d, viewPos + viewLen - len, viewPos) - pos;
  };
  Vec2 applied;
  if (horizontal) applied.x = clampAxis(delta.x, c.x, c.w, view.x, view.w);
  if (vertical) applied.y = clampAxis(delta.y, c.y, c.h, view.y, view.h);
  Vec2 unit = content->ParentUnitScale();
  if (unit.x != 0) content->rect.anchoredPosition.x += applied.x / unit.x;
  if (unit.y != 0) content->rect.anchoredPosition.y -= applied.y / unit.y;  // units are y-up
  // Keep the cached rectangle in step so that several moves in one frame clamp correctly.
  content->screenRect_.x += applied.x;
  content->screenRect_.y += applied.y;
  return applied;
}

void Animator::SetInteger(const std::string& name, int value) {
  auto it = ints_.find(name);
  if (it != ints_.end() && it->second == value) return;
  ints_[name] = value;
  onParameterChanged.Invoke(name, value);
}

int Animator::GetInteger(const std::string& name) const {
  auto it = ints_.find(name);
  return it == ints_.end() ? 0 : it->second;
}

}  // namespace eng

// Player-like input for tests and scripts.
#include "engine/driver.h"

#include <cmath>

#include "engine/components.h"

namespace eng {

void Driver::Frames(int n) {
  for (int i = 0; i < n; ++i) engine_.Step(kFrameSeconds);
}

void Driver::Seconds(double seconds) {
  Frames(static_cast<int>(std::lround(seconds / kFrameSeconds)));
}

Driver::TapResult Driver::TapAt(Vec2 p) {
  TapResult r;
  auto under = engine_.RaycastAll(p);
  r.hit = under.empty() ? nullptr : under.front();
  InputEvent e;
  e.x = p.x;
  e.y = p.y;
  e.type = InputEvent::Type::PointerDown;
  engine_.Inject(e);
  Frames(1);
  e.type = InputEvent::Type::PointerUp;
  engine_.Inject(e);
  Frames(1);
  r.reached = r.hit != nullptr;
  return r;
}

Driver::TapResult Driver::Tap(const std::string& path) {
  Node* node = engine_.GetWorld().Find(path);
  if (!node) return {false, nullptr, "no node at " + path};
  if (!node->ActiveInHierarchy()) return {false, nullptr, path + " is not active"};
  engine_.Layout();
  const RectF& r = node->ScreenRect();
  TapResult res = TapAt({r.x + r.w / 2, r.y + r.h / 2});
  res.reached = res.hit && res.hit->IsDescendantOf(node);
  if (!res.reached)
    res.message = res.hit ? "the pointer hit " + res.hit->Path() + " above " + path
                          : "nothing under " + path + " takes the pointer";
  return res;
}

void Driver::Back() {
  InputEvent e;
  e.type = InputEvent::Type::BackKey;
  engine_.Inject(e);
  Frames(1);
}

void Driver::Key(InputEvent::Type type) {
  InputEvent e;
  e.type = type;
  engine_.Inject(e);
  Frames(1);
}

void Driver::Press(const std::string& key, bool ctrl) {
  InputEvent e;
  e.type = InputEvent::Type::Key;
  e.key = key;
  e.ctrl = ctrl;
  engine_.Inject(e);
  Frames(1);
}

void Driver::Type(const std::string& utf8) {
  InputEvent e;
  e.type = InputEvent::Type::TextInput;
  e.text = utf8;
  engine_.Inject(e);
  Frames(1);
}

std::string Driver::TextOf(const Node* node) {
  if (!node) return "";
  if (auto* t = node->Get<Text>()) return t->text;
  if (auto* f = node->Get<InputField>()) return f->text;
  return "";
}

}  // namespace eng

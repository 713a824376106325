// Safe-area fitting of content and bars, and the pop-up-sized node.
#include "ui/safe_area_view.h"

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"

namespace qm {

eng::Vec2 SafeAreaView::ScreenSize() const {
  eng::Engine* e = eng::Engine::Current();
  return e ? e->GetPlatform().WindowSize() : eng::Vec2{matchWidth, matchWidth / maxRatio};
}

SafeAreaView::Fit SafeAreaView::Compute(float screenWidth, float screenHeight) const {
  Fit fit;
  if (screenWidth <= 0 || screenHeight <= 0) {
    fit.size = {matchWidth, matchWidth / maxRatio};
    return fit;
  }
  float a = screenWidth / screenHeight;
  // The usable area is the whole screen: a desktop window has no notch or rounded corners.
  float safeX = 0, safeWidth = screenWidth;
  float f = safeWidth / screenWidth;
  fit.scale = f;
  float h = matchWidth / a / f;
  float minHeight = matchWidth / maxRatio, maxHeight = matchWidth / minRatio;
  if (h < minHeight) {
    fit.scale *= h / minHeight;
    h = minHeight;
  } else if (h > maxHeight) {
    h = maxHeight;
  }
  float x = matchWidth * (safeX - (screenWidth - (safeX + safeWidth))) / screenWidth * 0.5f;
  fit.position = {x, 0};
  fit.size = {matchWidth, h};
  return fit;
}

SafeAreaView::Bars SafeAreaView::ComputeBars(const Fit& fit, eng::Vec2 mask) const {
  float shownH = fit.size.y * fit.scale;
  float x = fit.position.x, y = fit.position.y;
  Bars b;
  b.left = std::max(0.0f, (mask.x - shownH * maxShowWidthRatio + x) / 2);
  b.right = std::max(0.0f, (mask.x - shownH * maxShowWidthRatio - x) / 2);
  b.top = (mask.y - shownH + y) / 2;
  b.bottom = (mask.y - shownH - y) / 2;
  return b;
}

void SafeAreaView::ResetSafeArea() {
  if (areas.empty()) return;
  eng::Vec2 screen = ScreenSize();
  Fit fit = Compute(screen.x, screen.y);
  scale = fit.scale;
  for (eng::Node* n : areas) {
    if (!n) continue;
    n->rect.anchorMin = n->rect.anchorMax = {0.5f, 0.5f};
    n->rect.sizeDelta = fit.size;
    n->rect.scale = {scale, scale, 1};
    n->rect.anchoredPosition = fit.position;
  }
  if (maskAreas.empty()) return;
  eng::Engine* e = eng::Engine::Current();
  if (!e) return ResetMaskAreaNow(fit);
  e->Tasks().Start(
      [](SafeAreaView* self, Fit settled) -> eng::Task {
        co_await eng::WaitEndOfFrame();
        self->ResetMaskAreaNow(settled);
      }(this, fit),
      this);
}

namespace {
// A node's own size in its parent's units, from the last layout.
eng::Vec2 OwnSize(const eng::Node& n) {
  eng::Vec2 unit = n.ParentUnitScale();
  float sx = unit.x * n.rect.scale.x, sy = unit.y * n.rect.scale.y;
  return {sx > 0 ? n.ScreenRect().w / sx : 0, sy > 0 ? n.ScreenRect().h / sy : 0};
}
}  // namespace

void SafeAreaView::ResetMaskAreaNow(const Fit& fit) {
  for (eng::Node* mask : maskAreas) {
    if (!mask) continue;
    Bars b = ComputeBars(fit, OwnSize(*mask));
    if (eng::Node* n = mask->Find("Left"); n && n->Parent() == mask) n->rect.sizeDelta.x = b.left;
    if (eng::Node* n = mask->Find("Right"); n && n->Parent() == mask) n->rect.sizeDelta.x = b.right;
    if (eng::Node* n = mask->Find("Top"); n && n->Parent() == mask) n->rect.sizeDelta.y = b.top;
    if (eng::Node* n = mask->Find("Bottom"); n && n->Parent() == mask) n->rect.sizeDelta.y = b.bottom;
  }
}

void SafeAreaView::Awake() {
  eng::Vec2 screen = ScreenSize();
  lastWidth = static_cast<int32_t>(screen.x);
  lastHeight = static_cast<int32_t>(screen.y);
  ResetSafeArea();
}

void SafeAreaView::Update(const eng::Time&) {
  eng::Vec2 screen = ScreenSize();
  auto w = static_cast<int32_t>(screen.x), h = static_cast<int32_t>(screen.y);
  if (w != lastWidth || h != lastHeight) {
    eng::Log::Info("Screen resolution changes to: " + std::to_string(w) + "x" + std::to_string(h));
    lastWidth = w;
    lastHeight = h;
    ResetSafeArea();
  }
}

void AdaptScreen::Awake() {
  eng::World& world = GetNode()->GetWorld();
  eng::Node* popUp = nullptr;
  world.ForEachNode(
      [&](eng::Node& n) {
        if (!popUp && n.Name() == "PopUp" && &n != GetNode()) popUp = &n;
      },
      false);
  if (popUp) GetNode()->rect.sizeDelta = popUp->rect.sizeDelta;
}

}  // namespace qm

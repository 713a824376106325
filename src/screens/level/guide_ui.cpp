// The spotlight guide.
#include "screens/level/guide_ui.h"

#include <algorithm>

#include "engine/engine.h"
#include "screens/level/level_words.h"
#include "ui/view_utils.h"

namespace qm {

eng::Node* CloneLook(const eng::Node& source, eng::Node& parent) {
  eng::Node* n = parent.GetWorld().CreateNode(source.Name(), &parent);
  n->rect = source.rect;
  n->SetActive(source.ActiveSelf());
  if (const auto* img = source.Get<eng::Image>()) {
    auto* c = n->Add<eng::Image>();
    c->sprite = img->sprite;
    c->color = img->color;
    c->type = img->type;
    std::copy(img->border, img->border + 4, c->border);
    c->fillMethod = img->fillMethod;
    c->fillAmount = img->fillAmount;
    c->fillOrigin = img->fillOrigin;
    c->fillClockwise = img->fillClockwise;
    c->cornerRadius = img->cornerRadius;
    c->raycastTarget = false;
  }
  if (const auto* txt = source.Get<eng::Text>()) {
    n->Add<eng::Text>()->CopyLook(*txt);
  }
  if (const auto* g = source.Get<eng::CanvasGroup>()) n->Add<eng::CanvasGroup>()->alpha = g->alpha;
  for (size_t i = 0; i < source.ChildCount(); ++i) CloneLook(*source.Child(i), *n);
  return n;
}

std::shared_ptr<GuideUI> GuideUI::Create(eng::Node* oriObj, std::function<void()> callback, std::string tip) {
  auto form = std::make_shared<GuideUI>();
  form->CurrentUIType().UIForms_Type = UIFormsType::NoviceGuide;
  form->CurrentUIType().UIForms_ShowMode = UIFormsShowMode::NoviceGuide;
  form->oriObj = oriObj;
  form->callback = std::move(callback);
  form->tip = std::move(tip);
  form->Build();
  return form;
}

void GuideUI::Build() {
  if (!CreateAndAttachRoot("GuideUI") || !root) return;
  Attach();
}

void GuideUI::Attach() {
  SetText("GuideTipLabel", tip);
  SetText("GuideTip/Ok", LevelWord("Tap anywhere to continue", "LevelGuideContinue"));
  if (eng::Engine* e = eng::Engine::Current()) e->Layout();  // fresh rectangles to place by
  if (oriObj && !oriObj->IsDestroyed()) {
    clone = CloneLook(*oriObj, *root);
    clone->SetSiblingIndex(1);
    clone->SetActive(true);
    // The element's place and size on screen, in the guide's own units.
    const eng::RectF& r = root->ScreenRect();
    const eng::RectF& o = oriObj->ScreenRect();
    eng::Vec2 unit = root->UnitScale();
    if (unit.x > 0 && unit.y > 0) {
      clone->rect.anchorMin = clone->rect.anchorMax = clone->rect.pivot = {0.5f, 0.5f};
      clone->rect.anchoredPosition = {(o.x + o.w / 2 - (r.x + r.w / 2)) / unit.x,
                                      -(o.y + o.h / 2 - (r.y + r.h / 2)) / unit.y};
      float sx = oriObj->rect.scale.x == 0 ? 1 : oriObj->rect.scale.x;
      float sy = oriObj->rect.scale.y == 0 ? 1 : oriObj->rect.scale.y;
      clone->rect.sizeDelta = {o.w / unit.x / sx, o.h / unit.y / sy};
    }
    oriObj->SetActive(false);
    if (eng::Node* box = FindAChild("GuideTip")) {
      float rw = r.w / unit.x, rh = r.h / unit.y;
      float tw = box->rect.sizeDelta.x, th = box->rect.sizeDelta.y;
      eng::Vec2 p = clone->rect.anchoredPosition;
      float half = std::max(0.0f, (rw - tw) / 2);
      box->rect.anchoredPosition = {std::clamp(p.x, -half, half), std::min(p.y + 200, (rh - th) / 2)};
    }
  }
  AddBtnListener("Button", [this] { Close(); });
}

void GuideUI::OnDestroyRoot() {
  if (oriObj && !oriObj->IsDestroyed()) oriObj->SetActive(true);
  clone = nullptr;
  auto cb = std::move(callback);
  callback = nullptr;
  if (cb) cb();
}

}  // namespace qm

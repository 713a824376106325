// The pieces on the level screen's board: tile views, path pieces and flying stars.
#include "screens/level/item.h"

#include <cmath>

#include "core/message_center.h"
#include "data/gallery_model.h"
#include "engine/engine.h"
#include "engine/node_tweens.h"
#include "engine/random.h"
#include "game/const.h"
#include "screens/level/game_ui.h"
#include "screens/level/text_timer.h"
#include "ui/view_utils.h"

namespace qm {

eng::TweenManager* ItemView::Tweens() const {
  eng::Engine* e = eng::Engine::Current();
  return e ? &e->Tweens() : nullptr;
}

void ItemView::Awake() {
  eng::Node* n = GetNode();
  image = ObjectExtentions::FindAChild<eng::Image>(n, "Image");
  bg = ObjectExtentions::FindAChild<eng::Image>(n, "Bg");
  checkMark = ObjectExtentions::FindAChild(n, "CheckMark");
  uiBtn = n->Get<eng::Button>();
  if (uiBtn) {
    uiBtn->onClick.Clear();
    uiBtn->onClick.Add([this] { OnClickItem(); });
    uiBtn->onPress.Add([this] {
      if (auto* t = Tweens()) eng::DoScale(*t, *GetNode(), SCALE_SMALL, 0.1f);
    });
    uiBtn->onRelease.Add([this] {
      if (auto* t = Tweens()) eng::DoScale(*t, *GetNode(), SCALE_BIG, 0.1f);
    });
  }
}

void ItemView::OnClickItem() {
  if (checkMark) checkMark->SetActive(true);
  if (gameUI) gameUI->ClickItem(*this);
}

void ItemView::Select() {
  if (checkMark) checkMark->SetActive(true);
}

void ItemView::CancleClick() {
  if (checkMark) checkMark->SetActive(false);
  if (!twinkleTween.IsActive()) GetNode()->rect.scale = {1, 1, 1};
}

void ItemView::fly() {
  GetNode()->SetActive(false);
}

void ItemView::Twinkle() {
  StopTwinkle();
  ViewUtils::SetActive(GetNode(), "Hint", true);
  if (auto* t = Tweens()) {
    eng::SequenceRef s = t->Sequence();
    s.Append(eng::DoScale(*t, *GetNode(), 0.7f, 0.5f)).Append(eng::DoScale(*t, *GetNode(), 1.0f, 0.5f));
    s.SetLoops(-1);
    s.SetTarget(GetNode());
    twinkleTween = s;
  }
}

void ItemView::StopTwinkle() {
  twinkleTween.Kill(false);
  twinkleTween = {};
  ViewUtils::SetActive(GetNode(), "Hint", false);
  GetNode()->rect.scale = {1, 1, 1};
}

void ItemView::SetItemSize(float s) {
  float side = std::floor(s);
  GetNode()->rect.sizeDelta = {side, side};
}

void ItemView::SetItemType(int32_t galleryId, int32_t type) {
  std::string name = GalleryModel::GetImgByType(galleryId, type, itemType);
  if (itemType == -1) {
    GetNode()->SetActive(false);
    return;
  }
  ViewUtils::SetImage(GetNode(), "Image", name);
}

void ItemView::SetAlpha(float) {
  eng::CanvasGroup* g = ObjectExtentions::AddComponent<eng::CanvasGroup>(GetNode());
  g->alpha = 0;
}

void ItemView::ChangeGallery(int32_t galleryId, int32_t type) {
  eng::CanvasGroup* g = ObjectExtentions::AddComponent<eng::CanvasGroup>(GetNode());
  if (auto* t = Tweens()) t->Kill(g);
  SetAlpha(0);
  SetItemType(galleryId, type);
  if (auto* t = Tweens()) {
    float delay = eng::Random::Cosmetic().Range(0.0f, 0.5f);
    t->To([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 1.0f, 0.2f).SetDelay(delay).SetTarget(g);
  }
}

void ItemView::IsBomb(bool bomb) {
  isBomb = bomb;
  eng::Node* n = GetNode();
  ViewUtils::SetActive(n, "Bg/Bomb", bomb);
  for (const char* part : {"BombHint", "Progress", "ProgressBg"}) ViewUtils::SetActive(n, part, bomb);
  ViewUtils::SetActive(n, "BombTextBg", false);
  eng::Node* digits = ObjectExtentions::FindAChild(n, "BombText");
  if (!bomb) {
    if (digits) digits->SetActive(false);
    return;
  }
  progress = ObjectExtentions::FindAChild<eng::Image>(n, "Progress");
  if (digits) {
    textTimer = ObjectExtentions::AddComponent<TextTimer>(digits);
    textTimer->format = "{1}";
    textTimer->showText = false;
  }
  if (eng::Node* pulse = ObjectExtentions::FindAChild(n, "BombHint"); pulse && Tweens()) {
    eng::TweenManager& t = *Tweens();
    eng::SequenceRef s = t.Sequence();
    s.Append(eng::DoFade(t, *pulse, 0.5f, 0.5f)).Append(eng::DoFade(t, *pulse, 1.0f, 0.5f));
    s.SetLoops(-1);
    s.SetTarget(pulse);
    bombPulse_ = s;
  }
}

void ItemView::ShowBomb(float secondsLeft, bool digits) {
  if (!isBomb) return;
  if (progress) progress->fillAmount = std::fmax(0.0f, secondsLeft / totalSce);
  if (textTimer && digits != textTimer->showText) {
    textTimer->setTextShow(digits);
    ViewUtils::SetActive(GetNode(), "BombTextBg", digits);
  }
  if (textTimer) textTimer->refresh();
}

void ItemView::Defuse() {
  bombPulse_.Kill(false);
  if (textTimer) textTimer->setTextShow(false);
  IsBomb(false);
}

void ItemView::MoveTo(eng::Vec2 pos, float delay, float duration) {
  if (auto* t = Tweens()) {
    t->Kill(&GetNode()->rect);
    eng::Node* n = GetNode();
    t->To([n] { return n->rect.anchoredPosition; }, [n](eng::Vec2 p) { n->rect.anchoredPosition = p; }, pos,
          duration)
        .SetDelay(delay)
        .SetEase(eng::Ease::OutQuad)
        .SetTarget(&GetNode()->rect);
  } else {
    GetNode()->rect.anchoredPosition = pos;
  }
}

// ---------------------------------------------------------------------------------------------

void LineItem::initLine(int index, const PointList& pointList, float height) {
  eng::Node* n = GetNode();
  lineU = ObjectExtentions::FindAChild(n, "LineU");
  lineD = ObjectExtentions::FindAChild(n, "LineD");
  lineL = ObjectExtentions::FindAChild(n, "LineL");
  lineR = ObjectExtentions::FindAChild(n, "LineR");
  hideAllLine();
  cell = pointList[static_cast<size_t>(index)];
  // Half a tile plus 10 units, so neighbouring halves overlap; the thickness is the template's.
  float len = std::floor(height / 2) + 10;
  float t = lineU ? lineU->rect.sizeDelta.x : 16;
  if (lineU) lineU->rect.sizeDelta = {t, len};
  if (lineD) lineD->rect.sizeDelta = {t, len};
  if (lineL) lineL->rect.sizeDelta = {len, t};
  if (lineR) lineR->rect.sizeDelta = {len, t};
  if (index > 0)
    checkShowLine(pointList[static_cast<size_t>(index)], pointList[static_cast<size_t>(index - 1)]);
  if (static_cast<size_t>(index) + 1 < pointList.size())
    checkShowLine(pointList[static_cast<size_t>(index)], pointList[static_cast<size_t>(index + 1)]);
}

void LineItem::hideAllLine() {
  for (eng::Node* l : {lineU, lineD, lineL, lineR})
    if (l) l->SetActive(false);
}

void LineItem::checkShowLine(const Point& now, const Point& next) {
  if (next.x < now.x && lineU) lineU->SetActive(true);
  if (now.x < next.x && lineD) lineD->SetActive(true);
  if (next.y < now.y && lineL) lineL->SetActive(true);
  if (now.y < next.y && lineR) lineR->SetActive(true);
}

void LineItem::DestroyThis() {
  GetNode()->Destroy();
}

void Star::initLine(int idx, const PointList& pointList, float height, eng::Vec2 fly) {
  LineItem::initLine(idx, pointList, height);
  index = idx;
  flyPos = fly;
  flyFlag = true;
  timer = 0;
  row = cell.x;
  if (eng::Node* s = ObjectExtentions::FindAChild(GetNode(), "Star"); s && eng::Engine::Current()) {
    eng::TweenManager& t = eng::Engine::Current()->Tweens();
    s->rect.scale = {0, 0, 1};
    eng::SequenceRef seq = t.Sequence();
    seq.Append(eng::DoScale(t, *s, 1.2f, 0.3f)).Append(eng::DoScale(t, *s, 1.0f, 0.1f));
    seq.SetTarget(s);
  }
}

void Star::Update(const eng::Time& time) {
  if (!flyFlag) return;
  timer += static_cast<float>(time.DeltaTime());
  if (timer < Const::STAR_STAY_TIME) return;
  flyFlag = false;
  Fly();
}

void Star::Fly() {
  hideAllLine();
  eng::Node* n = GetNode();
  auto arrive = [n] {
    n->Destroy();
    MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::REFRESH_STAR);
  };
  eng::Engine* e = eng::Engine::Current();
  if (!e) return arrive();
  float duration = Const::STAR_FLY_TIME + Const::STAR_FLY_INTERVAL_TIME * static_cast<float>(row);
  e->Tweens()
      .To([n] { return n->rect.anchoredPosition; }, [n](eng::Vec2 p) { n->rect.anchoredPosition = p; },
          flyPos, duration)
      .SetEase(eng::Ease::OutCubic)
      .SetTarget(n)
      .OnComplete(arrive);
}

}  // namespace qm

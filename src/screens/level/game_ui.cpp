// The level-play form: the board's views, taps, paths and stars, slides, clocks, props, the
// counting gold and the outcome pop-ups.
#include "screens/level/game_ui.h"

#include <algorithm>
#include <cmath>

#include "core/startup/game_manager.h"
#include "core/task_runner.h"
#include "data/gallery_model.h"
#include "data/save_model.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node_tweens.h"
#include "engine/prefs.h"
#include "game/outcome.h"
#include "platform/device.h"
#include "screens/level/guide_ui.h"
#include "screens/level/item.h"
#include "screens/level/level_words.h"
#include "screens/level/lose_ui.h"
#include "screens/level/pause_ui.h"
#include "screens/level/reborn_ui.h"
#include "screens/level/text_timer.h"
#include "screens/level/win_ui.h"
#include "ui/ui_manager.h"
#include "ui/view_utils.h"

namespace qm {

namespace {

GameUI* g_current = nullptr;

// Hands the frame time to the form while its view is in the scene.
class GameUIClock : public eng::Component {
 public:
  const char* Kind() const override { return "GameUIClock"; }
  GameUI* form = nullptr;
  void Update(const eng::Time& time) override {
    if (form) form->FrameUpdate(time.DeltaTime());
  }
};

eng::Vec2 LocalOf(const eng::Node& container, const eng::Node& target) {
  // The target's centre in the container's local units (y up, origin at the container's centre).
  const eng::RectF& c = container.ScreenRect();
  const eng::RectF& t = target.ScreenRect();
  eng::Vec2 unit = container.UnitScale();
  if (unit.x == 0 || unit.y == 0) return {};
  float cx = c.x + c.w / 2, cy = c.y + c.h / 2;
  float tx = t.x + t.w / 2, ty = t.y + t.h / 2;
  return {(tx - cx) / unit.x, -(ty - cy) / unit.y};
}

}  // namespace

std::shared_ptr<GameUI> GameUI::Create() {
  auto form = std::make_shared<GameUI>();
  LevelPlay::initCurrentLevel();
  form->Redisplay();
  return form;
}

GameUI* GameUI::Current() {
  return g_current;
}

GameUI::GameUI() {
  g_current = this;
}

GameUI::~GameUI() {
  // The form can go before its view's destruction is heard: the bus must not keep it.
  if (attached_) RemoveMsgListener(MyMessageType::GAME_UI, DelMessageDelivery(this, &GameUI::OnMessage));
  if (g_current == this) g_current = nullptr;
}

eng::TweenManager* GameUI::Tweens() const {
  eng::Engine* e = eng::Engine::Current();
  return e ? &e->Tweens() : nullptr;
}

void GameUI::Redisplay() {
  g_current = this;
  if (!CreateAndAttachRoot("GameUI") || !root) return;
  Attach();
  InitGame();
}

void GameUI::Attach() {
  ReceiveMsg(MyMessageType::GAME_UI, DelMessageDelivery(this, &GameUI::OnMessage));
  attached_ = true;
  scoreText = FindAChild<eng::Text>("TopArea/Star/Text");
  levelText = FindAChild<eng::Text>("TopArea/Level/Text");
  goldText = FindAChild<eng::Text>("TopArea/Gold/Text");
  timeText = FindAChild<eng::Text>("TopArea/Time/Text");
  resetText = FindAChild<eng::Text>("ResetBtn/Text");
  changeImageText = FindAChild<eng::Text>("ImageBtn/Text");
  hintText = FindAChild<eng::Text>("HintBtn/Text");
  viewMask = FindAChild<eng::Image>("ViewMask");
  if (eng::Node* t = FindAChild("TopArea/Time/Text"))
    textTimer = ObjectExtentions::AddComponent<TextTimer>(t);
  root->Add<GameUIClock>()->form = this;

  AddBtnListener("PauseBtn", [this] { OnClickPause(); });
  AddBtnListener("ResetBtn", [this] { OnClickReset(); });
  AddBtnListener("ImageBtn", [this] { OnClickImage(); });
  AddBtnListener("Gold", [this] { OnClickGoldDebug(); });
  AddBtnListener("Level", [this] { OnClickLevelDebug(); });
  AddBtnListener("HintBtn", [this] { OnClickHint(true); });

  SetText("ResetBtn/Text", std::to_string(LevelPlay::RESET_PRICE));
  SetText("ImageBtn/Text", std::to_string(LevelPlay::CHANGE_IMAGE_PRICE));
  SetText("HintBtn/Text", std::to_string(LevelPlay::HINT_PRICE));
  RefreshPrices();

  if (GameManager::HasInstance() && GameManager::Instance()->showInterstitial) {
    Device::Ads().ShowInterstitial();
    GameManager::Instance()->showInterstitial = false;
  }
}

void GameUI::InitGame() {
  play_ = std::make_unique<LevelPlay>();
  if (textTimer) textTimer->Bind(&play_->levelClock());
  play_->onGameOver = [this] { GameOver(); };
  // A win counts towards the lucky reward at once, like its gold: the win screen that follows
  // only shows them.
  play_->onWon = [] {
    if (GameManager* gm = GameManager::Instance()) ++gm->gameNum;
  };
  play_->onBombExploded = [this] {
    if (bombItem) bombItem->Defuse();
  };
  play_->Setup();  // score, configuration, clock, board and the first search
  if (scoreText) scoreText->text = std::to_string(play_->score());
  InitLevel();
  RefreshGold(-1);
  InitStartPos();
  CreateItems();
  if (textTimer) textTimer->refresh();
  AutoHint(true);
  Guide();
}

void GameUI::InitLevel() {
  itemContent = FindAChild("ItemContent" + play_->config().size);
  for (int k = 1; k <= 4; ++k) SetActive("ItemContent" + std::to_string(k), false);
  if (!itemContent) {
    eng::Log::Error("no board container for size " + play_->config().size);
    itemContent = FindAChild("ItemContent2");
  }
  if (itemContent) itemContent->SetActive(true);
  if (levelText) levelText->text = std::to_string(play_->nowLevel());
}

void GameUI::InitStartPos() {
  row = play_->board().row();
  col = play_->board().col();
  if (!itemContent) return;
  float W = itemContent->rect.sizeDelta.x, H = itemContent->rect.sizeDelta.y;
  // The pitch that fits both ways, so a board of any shape stays inside its container.
  itemSize = std::min(W / std::max(col, 1), H / std::max(row, 1));
  startX = -itemSize * static_cast<float>(col) / 2 - itemSize / 2;
  startY = itemSize * static_cast<float>(row) / 2 + itemSize / 2;
}

eng::Vec2 GameUI::GetItemPos(int i, int j) const {
  float s = itemSize, q = s / 4;
  float x = startX + s * static_cast<float>(j);
  if (j == 0) x += q;
  if (j == col + 1) x -= q;
  float y = startY - s * static_cast<float>(i);
  if (i == 0) y -= q;
  if (i == row + 1) y += q;
  return {x, y};
}

void GameUI::CreateItems() {
  views_.clear();
  bombItem = nullptr;
  if (!itemContent) return;
  Board& b = play_->board();
  int32_t next = 0;
  for (int i = 0; i < b.rows(); ++i)
    for (int j = 0; j < b.cols(); ++j)
      if (b.at(Point(i, j)).hasItem) b.at(Point(i, j)).view = next++;
  views_.assign(static_cast<size_t>(next), nullptr);
  for (int i = 0; i < b.rows(); ++i)
    for (int j = 0; j < b.cols(); ++j)
      if (const Item& cell = b.at(Point(i, j)); cell.hasItem)
        views_[static_cast<size_t>(cell.view)] = CreateItem(cell.pos, cell.view);
}

ItemView* GameUI::CreateItem(Point cell, int32_t view) {
  eng::Node* n = ViewUtils::CreatePrefabAndSetParent(itemContent, "GameItem");
  if (!n) return nullptr;
  n->SetName("Item" + std::to_string(view));
  n->rect.anchoredPosition = GetItemPos(cell.x, cell.y);
  ItemView* item = n->Add<ItemView>();
  item->gameUI = this;
  item->view = view;
  const Item& data = play_->board().at(cell);
  item->IsBomb(data.isBomb);
  if (data.isBomb) {
    bombItem = item;
    if (item->textTimer) item->textTimer->Bind(&play_->bombClock());
  }
  item->SetItemSize(itemSize);
  item->SetItemType(play_->galleryId(), data.itemType);
  return item;
}

ItemView* GameUI::ViewAt(Point p) const {
  if (!play_->board().Inside(p)) return nullptr;
  const Item& c = play_->board().at(p);
  if (!c.hasItem || c.view < 0 || static_cast<size_t>(c.view) >= views_.size()) return nullptr;
  return views_[static_cast<size_t>(c.view)];
}

// ---- taps and matches -----------------------------------------------------------------------

void GameUI::ClickItem(ItemView& item) {
  // The tile's cell now: slides move cells at once while the views follow later.
  Point cell(-1, -1);
  const Board& b = play_->board();
  for (int i = 0; i < b.rows() && cell.x < 0; ++i)
    for (int j = 0; j < b.cols(); ++j)
      if (b.at(Point(i, j)).hasItem && b.at(Point(i, j)).view == item.view) {
        cell = Point(i, j);
        break;
      }
  ClearTip();
  AutoHint(false);
  if (cell.x < 0) {
    item.CancleClick();  // a tile already leaving: nothing to select
    return;
  }
  LevelPlay::Click c = play_->ClickItem(cell);
  switch (c.kind) {
    case LevelPlay::Click::Ignored:
      item.CancleClick();
      break;
    case LevelPlay::Click::Kept:
      break;
    case LevelPlay::Click::Selected:
      AllItemCancleClick();
      if (ItemView* v = ViewAt(c.selected)) v->Select();
      break;
    case LevelPlay::Click::Matched:
      AllItemCancleClick();
      ShowMatch(c.match);
      break;
  }
}

void GameUI::ShowMatch(const LevelPlay::Match& m) {
  CreateAllStar(m.path);
  // The views of the two tiles: they no longer stand on the grid, so find them by their cells
  // before the slide (the path's ends).
  std::vector<bool> onBoard(views_.size(), false);
  const Board& b = play_->board();
  for (int i = 0; i < b.rows(); ++i)
    for (int j = 0; j < b.cols(); ++j)
      if (const Item& c = b.at(Point(i, j));
          c.hasItem && c.view >= 0 && static_cast<size_t>(c.view) < views_.size())
        onBoard[static_cast<size_t>(c.view)] = true;
  for (ItemView* v : views_) {
    if (!v || !v->GetNode()->ActiveSelf()) continue;
    if (!onBoard[static_cast<size_t>(v->view)]) {
      v->StopTwinkle();
      v->fly();
      if (v == bombItem) bombItem = nullptr;
    }
  }
  for (const TileMove& mv : m.moves)
    if (mv.view >= 0 && static_cast<size_t>(mv.view) < views_.size() && views_[static_cast<size_t>(mv.view)])
      views_[static_cast<size_t>(mv.view)]->MoveTo(GetItemPos(mv.to.x, mv.to.y), ITEM_MOVE_DELAY,
                                                   ITEM_MOVE_TIME);
  PlaySound("Sound/sucConnection");
  if (m.reshuffles > 0) RefreshAllPictures();
}

void GameUI::CreateAllStar(const PointList& pathList) {
  eng::Node* starNode = FindAChild("StarNode");
  eng::Vec2 fly = starNode && itemContent ? LocalOf(*itemContent, *starNode) : eng::Vec2{0, 0};
  for (size_t k = 0; k < pathList.size(); ++k) {
    eng::Node* n = ViewUtils::CreatePrefabAndSetParent(itemContent, "StarItem");
    if (!n) {
      // Without its piece the star arrives at once: the score and the win must not wait for it.
      MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::REFRESH_STAR);
      continue;
    }
    n->rect.anchoredPosition = GetItemPos(pathList[k].x, pathList[k].y);
    n->rect.sizeDelta = {itemSize, itemSize};
    Star* s = n->Add<Star>();
    s->initLine(static_cast<int>(k), pathList, std::ceil(itemSize + 1), fly);
    ++starsInFlight_;
  }
}

void GameUI::RefreshAllPictures() {
  const Board& b = play_->board();
  for (int i = 0; i < b.rows(); ++i)
    for (int j = 0; j < b.cols(); ++j)
      if (ItemView* v = ViewAt(Point(i, j))) v->SetItemType(play_->galleryId(), b.at(Point(i, j)).itemType);
}

void GameUI::AllItemCancleClick() {
  for (ItemView* v : views_)
    if (v) v->CancleClick();
}

void GameUI::CreateTipLine(const PointList& pathList) {
  tipItemList_.clear();
  for (size_t k = 0; k < pathList.size(); ++k) {
    eng::Node* n = ViewUtils::CreatePrefabAndSetParent(itemContent, "TipItem");
    if (!n) continue;
    n->SetSiblingIndex(1);  // above the board's background, under the tiles
    n->rect.anchoredPosition = GetItemPos(pathList[k].x, pathList[k].y);
    n->rect.sizeDelta = {itemSize, itemSize};
    LineItem* l = n->Add<LineItem>();
    l->initLine(static_cast<int>(k), pathList, std::ceil(itemSize + 1));
    tipItemList_.push_back(l);
  }
}

void GameUI::ClearTip() {
  for (LineItem* l : tipItemList_) l->DestroyThis();
  tipItemList_.clear();
  for (ItemView* v : tipItem_) v->StopTwinkle();
  tipItem_.clear();
  play_->ClearTip();
}

void GameUI::AutoHint(bool hint) {
  if (SaveModel::GetPlayer().level > 1) return;
  if (hint) OnClickHint(false);
  TaskRunner* runner = TaskRunner::Instance();
  if (!runner) return;
  runner->Stop(hintTask);
  std::weak_ptr<UIBase> weak = weak_from_this();
  hintTask = runner->WaitForSeconds(AUTO_HINT_DELAY, [weak] {
    if (auto f = weak.lock(); f && f->root) static_cast<GameUI*>(f.get())->AutoHint(true);
  });
}

// ---- props -----------------------------------------------------------------------------------

void GameUI::OnClickHint(bool needGold) {
  if (!tipItemList_.empty()) return;
  if (play_->OnClickHint(needGold) != LevelPlay::Prop::Done) return;
  RefreshGold(-1);
  AllItemCancleClick();
  auto [a, b] = *play_->tipPair();
  for (Point p : {a, b})
    if (ItemView* v = ViewAt(p)) {
      v->Twinkle();
      tipItem_.push_back(v);
    }
  CreateTipLine(GameModel::CheckLink(a, b, play_->board().itemList()));
}

void GameUI::OnClickReset() {
  if (play_->OnClickReset() != LevelPlay::Prop::Done) return;
  RefreshGold(-1);
  RefreshAllPictures();
  AllItemCancleClick();
}

void GameUI::OnClickImage() {
  if (play_->OnClickImage() != LevelPlay::Prop::Done) return;
  RefreshGold(-1);
  if (viewMask) {
    viewMask->color = eng::Color::FromFloat(1, 1, 1, 1);
    for (ItemView* v : views_)
      if (v) v->SetAlpha(0);
    std::weak_ptr<UIBase> weak = weak_from_this();
    if (auto* t = Tweens()) {
      eng::DoFade(*t, *viewMask->GetNode(), 0, 0.5f).OnComplete([weak] {
        auto f = weak.lock();
        if (!f || !f->root) return;
        auto* ui = static_cast<GameUI*>(f.get());
        const Board& b = ui->play_->board();
        for (int i = 0; i < b.rows(); ++i)
          for (int j = 0; j < b.cols(); ++j)
            if (ItemView* v = ui->ViewAt(Point(i, j)))
              v->ChangeGallery(ui->play_->galleryId(), b.at(Point(i, j)).itemType);
      });
      return;
    }
  }
  RefreshAllPictures();
}

void GameUI::OnClickPause() {
  OpenPause(true);
}

void GameUI::PauseForFocusLoss() {
  OpenPause(false);
}

void GameUI::OpenPause(bool chosen) {
  // Between the last pair and its win screen there is nothing to pause: the level is over and
  // its screen opens as soon as the last stars land.
  if (play_->state() != LevelPlay::State::Playing) return;
  pauseChosen_ = chosen;
  play_->StartTiming(false);
  // A pause is often the last thing before the app is put away: the level in progress reaches
  // the disk now.
  eng::PrefStore::Shared().FlushAndWait(0.5);
  std::weak_ptr<UIBase> weak = weak_from_this();
  PauseUI::Create([weak](const std::string& answer) {
    if (auto f = weak.lock()) static_cast<GameUI*>(f.get())->BackToGame(answer);
  });
}

void GameUI::OnClickGoldDebug() {
  if (SaveModel::goldNotEnoughUI) SaveModel::goldNotEnoughUI();
}

// ---- outcome ---------------------------------------------------------------------------------

void GameUI::GameOver() {
  if (TaskRunner* r = TaskRunner::Instance()) r->Stop(hintTask);
  AllItemCancleClick();
  std::weak_ptr<UIBase> weak = weak_from_this();
  RebornUI::Create([weak](const std::string& answer) {
    if (auto f = weak.lock()) static_cast<GameUI*>(f.get())->BackToGame(answer);
  });
}

void GameUI::OpenWin() {
  WinUI::Create(play_->winStars(), play_->useTime());
}

void GameUI::BackToGame(const std::string& param) {
  if (param == GameModel::BACK_GAME_CLOSE) {
    BackToMainUI();
  } else if (param == GameModel::BACK_GAME_CONTIUE) {
    play_->Continue();
    // The interstitial follows a pause the player chose, not one the window's losing the focus
    // opened: an alt-tab is no break in play.
    if (pauseChosen_) Device::Ads().ShowInterstitial();
  } else if (param == GameModel::BACK_GAME_RESTART) {
    LevelPlay::Restart();
    Create();
  } else if (param == GameModel::BACK_GAME_FAIL) {
    LoseUI::Create();
  } else if (param == GameModel::BACK_GAME_ADDTIME) {
    if (play_->Revive()) AutoHint(false);
  }
}

void GameUI::BackToMainUI() {
  if (TaskRunner* r = TaskRunner::Instance()) r->Stop(hintTask);
  if (GameManager* gm = GameManager::Instance()) gm->showInterstitial = true;
  if (UIManager* m = UIManager::GetInstance()) m->ShowLobbyView();
}

void GameUI::RefreshPrices() {
  auto colour = [](eng::Text* t, int32_t price) {
    if (!t) return;
    bool enough = SaveModel::CheckGold(price, false);
    t->color = enough ? eng::Color::FromFloat(1, 1, 1, 1) : eng::Color::FromFloat(1, 0, 0, 1);
  };
  colour(resetText, LevelPlay::RESET_PRICE);
  colour(changeImageText, LevelPlay::CHANGE_IMAGE_PRICE);
  colour(hintText, LevelPlay::HINT_PRICE);
}

void GameUI::RefreshGold(float addGold) {
  RefreshPrices();
  if (addGold <= 0) {
    goldShown_ = SaveModel::GetPlayer().gold;
    if (goldText) goldText->text = std::to_string(goldShown_);
    return;
  }
  GoldAni a = GoldAniFor(addGold);
  StartGoldAni(addGold, a.interval, a.step);
}

void GameUI::StartGoldAni(float addGold, float interval, float goldInterval) {
  float left = addGold - goldInterval;
  goldShown_ = RoundHalfEven(static_cast<double>(SaveModel::GetPlayer().gold) - left);
  if (goldText) goldText->text = std::to_string(goldShown_);
  if (left <= 0) return;
  TaskRunner* runner = TaskRunner::Instance();
  if (!runner) return;
  std::weak_ptr<UIBase> weak = weak_from_this();
  goldAniCoro = runner->WaitForSeconds(interval, [weak, left, interval, goldInterval] {
    if (auto f = weak.lock(); f && f->root)
      static_cast<GameUI*>(f.get())->StartGoldAni(left, interval, goldInterval);
  });
}

void GameUI::OnMessage(const KeyValuesUpdate& kv) {
  if (kv.Key() == MyMessage::TIME_OUT) {
    play_->GameOver();
  } else if (kv.Key() == MyMessage::REFRESH_RES) {
    auto v = kv.IntValue();
    RefreshGold(v ? static_cast<float>(*v) : -1.0f);
  } else if (kv.Key() == MyMessage::REFRESH_STAR) {
    starsInFlight_ = std::max(0, starsInFlight_ - 1);
    bool openWin = play_->OnStarArrived();
    if (scoreText) scoreText->text = std::to_string(play_->score());
    if (eng::Node* s = FindAChild("TopArea/Star/Icon"); s && Tweens()) {
      Tweens()->Kill(s, true);
      eng::DoPunchScale(*Tweens(), *s, {0.25f, 0.25f}, 0.25f, 6, 1.0f);
    }
    if (openWin) OpenWin();
  }
}

void GameUI::FrameUpdate(double dt) {
  if (!play_) return;
  bool bombRuns = bombItem && bombItem->GetNode()->ActiveInHierarchy();
  play_->Update(dt, bombRuns);
  if (bombItem) bombItem->ShowBomb(play_->bombSeconds(), play_->bombDigitsShown());
}

void GameUI::Guide() {
  if (!bombItem || SaveModel::GetPlayer().bobmGuide) return;
  GuideUI::Create(bombItem->GetNode(), nullptr, LevelWord(BOMB_GUIDE_TIP, "LevelBombTip"));
  SaveModel::GetPlayer().bobmGuide = true;
  SaveModel::ForceStorageSave();
}

void GameUI::PlaySound(const std::string& path) {
  if (auto& play = GameManager::services().playSingle) play(path);
}

void GameUI::OnDestroyRoot() {
  if (TaskRunner* r = TaskRunner::Instance()) {
    r->Stop(hintTask);
    r->Stop(goldAniCoro);
  }
  if (attached_) RemoveMsgListener(MyMessageType::GAME_UI, DelMessageDelivery(this, &GameUI::OnMessage));
  attached_ = false;
  views_.clear();
  tipItemList_.clear();
  tipItem_.clear();
  bombItem = nullptr;
  itemContent = nullptr;
  if (g_current == this) g_current = nullptr;
}

}  // namespace qm

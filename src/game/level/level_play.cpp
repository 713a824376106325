// The rules of one level in progress and every write of the in-progress record.
#include "game/level/level_play.h"

#include <cmath>
#include <cstdlib>

#include "data/gallery_model.h"
#include "data/local_save.h"
#include "data/save_model.h"
#include "engine/log.h"
#include "game/outcome.h"

namespace qm {

namespace {
CurrentLevel& Record() {
  return SaveModel::GetPlayer().currentLevel;
}
}  // namespace

LevelPlay::LevelPlay(eng::Random& rng) : rng_(rng) {}

void LevelPlay::initCurrentLevel() {
  Save& p = SaveModel::GetPlayer();
  if (p.currentLevel.level == p.level) return;
  p.currentLevel = CurrentLevel();
  p.currentLevel.level = p.level;
}

void LevelPlay::Setup() {
  state_ = State::Playing;
  resumed_ = Record().level == SaveModel::GetPlayer().level && !Record().itemTypeList.empty();
  InitScore();
  InitConfig();
  InitTime();
  CreateItems();
  int reshuffles = board_.CheckHaveCanLink(rng_);
  totalReshuffles_ += reshuffles;
  if (reshuffles > 0) SaveBoard();  // the record holds the board as it is played
}

void LevelPlay::InitScore() {
  _score = 0;
  AddScore(Record().star);
}

void LevelPlay::InitConfig() {
  nowLevel_ = SaveModel::GetPlayer().level;
  config_ = Config::Instance().GetLevelConfigByLevel(nowLevel_);
  moveType_ = config_.moveType == MOVE_CYCLE ? 0 : config_.moveType;
}

void LevelPlay::InitTime() {
  double seconds = config_.time;
  if (Record().levelRemainTime > 0) seconds = Record().levelRemainTime;
  levelClock_ = Countdown();
  levelClock_.setTimeBySeconds(seconds);
  levelClock_.setCallback([this] { GameOver(); });
  levelClock_.setUpdataCallback([this] { ClockSave(); });
  IsTiming_ = false;
}

int32_t LevelPlay::DrawThemeInUse() {
  const auto& inUse = GalleryModel::currentGalleryData;
  if (inUse.empty()) return GalleryModel::GetRandomGallery();  // warns and falls back
  return inUse[static_cast<size_t>(rng_.Range(0, static_cast<int>(inUse.size())))].id;
}

void LevelPlay::CreateItems() {
  CurrentLevel& rec = Record();
  eng::Log::Info(std::to_string(rec.galleryId));
  (void)GalleryModel::HaveThisGallery(rec.galleryId);  // loads the theme lists on first use
  if (!SaveModel::IsGalleryUnlock(rec.galleryId)) rec.galleryId = -1;
  if (rec.galleryId == -1) rec.galleryId = DrawThemeInUse();
  galleryId_ = rec.galleryId;
  auto theme = GalleryModel::GetGalleryById(galleryId_);
  typeCount_ = theme ? theme->typeCount : 0;

  LevelSize size = Config::Instance().GetLevelSizeConfigById(config_.size);
  const size_t cells = static_cast<size_t>(size.row + 2) * static_cast<size_t>(size.col + 2);
  bool restored = false;
  if (rec.itemTypeList.size() == cells) {
    restored =
        board_.Restore(size.row, size.col, typeCount_, rec.itemTypeList, config_.haveBomb ? rec.bobmPos : -1);
    if (!restored) eng::Log::Warning("saved board has a tile without a partner; dealing afresh");
  }
  if (!restored) {
    board_.Deal(size.row, size.col, typeCount_, config_.haveBomb, rng_);
    resumed_ = false;
  }
  // The bomb's fuse: the saved seconds on a resumed level, else the full time.
  bombDigits_ = false;
  bombClock_ = Countdown();
  if (board_.HasLiveBomb()) {
    float t = restored && rec.bobmTime > 0 ? static_cast<float>(rec.bobmTime) : TOTAL_TIME;
    nowSec_ = lastSec_ = t;
    bombClock_.setUpdataCallback([this] { BombCallback(); });
    bombClock_.setCallback([this] { SendGameOverMessage(); });
    bombClock_.startTimingBySeconds(std::round(t));
  }
  SaveBoard();
}

void LevelPlay::AddScore(int32_t score) {
  _score += score;
  if (state_ == State::Playing) {
    Record().star = _score;
    SaveModel::ForceStorageSave();
  }
}

void LevelPlay::SaveBoard() {
  SaveModel::ResetItemList(board_.itemList(), nowSec_);
}

LevelPlay::Click LevelPlay::ClickItem(Point p) {
  Click c;
  if (state_ != State::Playing || !board_.Inside(p) || !board_.at(p).hasItem) return c;
  ClearTip();
  if (clickList_.size() == 1) {
    Point first = clickList_[0];
    if (first == p) {
      c.kind = Click::Kept;
      c.selected = p;
      return c;
    }
    PointList path = board_.Link(first, p);
    if (!path.empty()) {
      clickList_.clear();
      StartTiming(true);
      c.kind = Click::Matched;
      Match& m = c.match;
      m.path = std::move(path);
      m.first = first;
      m.second = p;
      // HideTwoItem
      needAddStarCount_ += static_cast<int32_t>(m.path.size());
      board_.Remove(first, p);
      DoMoveAni(m);
      if (board_.IsFinish()) {
        SaveModel::ResetItemList(nullptr, 0);
        board_.CheckHaveCanLink(rng_);  // nothing is left to link: no stale pairs for a hint
        m.finished = true;
        GameFinish();
      } else {
        m.reshuffles = board_.CheckHaveCanLink(rng_);
        totalReshuffles_ += m.reshuffles;
        SaveBoard();  // after any free reshuffle, so a resumed board is the one in play
      }
      return c;
    }
  }
  clickList_.assign(1, p);
  c.kind = Click::Selected;
  c.selected = p;
  return c;
}

void LevelPlay::DoMoveAni(Match& m) {
  if (config_.moveType == MOVE_NONE) return;
  if (config_.moveType == MOVE_CYCLE) moveType_ = (moveType_ % 4) + 1;
  m.moveType = moveType_;
  m.moves = board_.Slide(moveType_);
}

bool LevelPlay::OnStarArrived() {
  ++addStarCount_;
  AddScore(1);
  if (addStarCount_ >= needAddStarCount_ && state_ == State::Won && !winShown_) {
    winShown_ = true;
    return true;
  }
  return false;
}

void LevelPlay::Update(double dt, bool bombRuns) {
  levelClock_.Update(dt);
  if (bombRuns && board_.HasLiveBomb()) bombClock_.Update(dt);
}

void LevelPlay::StartTiming(bool isTiming) {
  if (isTiming == IsTiming_) return;
  IsTiming_ = isTiming;
  if (isTiming)
    levelClock_.startTiming();
  else
    levelClock_.stopTiming();
}

void LevelPlay::ClockSave() {
  if (state_ != State::Playing) return;
  int32_t s = levelClock_.WholeSeconds();
  if (std::abs(static_cast<int64_t>(s) - Record().levelRemainTime) >= 2) {
    Record().levelRemainTime = s;
    SaveModel::ForceStorageSave();
  }
}

void LevelPlay::BombCallback() {
  nowSec_ = bombClock_.getTime() / 10000.0f;
  if (std::fabs(lastSec_ - nowSec_) > 1 && state_ == State::Playing) {
    lastSec_ = nowSec_;
    Record().bobmTime = static_cast<int32_t>(std::floor(nowSec_));
    SaveModel::ForceStorageSave();
  }
  if (nowSec_ < TIP_TIME) bombDigits_ = true;
}

void LevelPlay::SendGameOverMessage() {
  Point p = board_.BombPos();
  if (p.x >= 0) board_.at(p).isBomb = false;
  nowSec_ = 0;
  bombClock_.stopTiming();
  if (onBombExploded) onBombExploded();
  GameOver();
}

LevelPlay::Prop LevelPlay::OnClickHint(bool needGold) {
  if (tipPair_ || state_ != State::Playing || board_.canLinkList().empty()) return Prop::Nothing;
  if (needGold) {
    if (!SaveModel::CheckGold(HINT_PRICE, true)) return Prop::NoGold;
    SaveModel::UseGold(HINT_PRICE);
  }
  const auto& pairs = board_.canLinkList();
  tipPair_ = pairs[static_cast<size_t>(rng_.Range(0, static_cast<int>(pairs.size())))];
  return Prop::Done;
}

LevelPlay::Prop LevelPlay::OnClickReset() {
  if (state_ != State::Playing) return Prop::Nothing;
  if (!SaveModel::CheckGold(RESET_PRICE, true)) return Prop::NoGold;
  SaveModel::UseGold(RESET_PRICE);
  board_.ResetCard(rng_);
  totalReshuffles_ += board_.CheckHaveCanLink(rng_);
  SaveBoard();
  return Prop::Done;
}

LevelPlay::Prop LevelPlay::OnClickImage() {
  if (state_ != State::Playing) return Prop::Nothing;
  // The new theme is drawn from the themes in use: without a second one the gold would buy
  // the same pictures, so nothing is taken.
  (void)GalleryModel::HaveThisGallery(galleryId_);
  bool other = false;
  for (const GalleryData& g : GalleryModel::currentGalleryData) other = other || g.id != galleryId_;
  if (!other) return Prop::Nothing;
  if (!SaveModel::CheckGold(CHANGE_IMAGE_PRICE, true)) return Prop::NoGold;
  SaveModel::UseGold(CHANGE_IMAGE_PRICE);
  int32_t id = galleryId_;
  for (int k = 0; k < MAX_THEME_DRAWS && id == galleryId_; ++k) id = DrawThemeInUse();
  galleryId_ = id;
  Record().galleryId = id;
  eng::Log::Info("THEME ID: " + std::to_string(id));
  auto theme = GalleryModel::GetGalleryById(id);
  typeCount_ = theme ? theme->typeCount : 0;
  board_.Refold(typeCount_);
  SaveBoard();
  return Prop::Done;
}

void LevelPlay::GameFinish() {
  state_ = State::Won;
  SaveModel::ClearCurrentLevel();
  StartTiming(false);
  // After a revive the clock can hold more than the configured time: no negative seconds.
  useTime_ = std::max(0, config_.time - levelClock_.WholeSeconds());
  // The win is paid now, with the level's rise, not when its screen opens: whatever the player
  // taps while the last stars fly (a pause, Home), the gold is there, and only once.
  winStars_ = _score + (needAddStarCount_ - addStarCount_);
  winGold_ = ComputeWinGold(winStars_, useTime_);
  SaveModel::AddGold(winGold_.total, false);
  SaveModel::LevelUp();
  if (onWon) onWon();
}

bool LevelPlay::GameOver() {
  if (state_ != State::Playing) return false;
  state_ = State::Over;
  clickList_.clear();
  SaveModel::ClearCurrentLevel();
  StartTiming(false);
  if (onGameOver) onGameOver();
  return true;
}

bool LevelPlay::Revive() {
  if (state_ != State::Over) return false;
  state_ = State::Playing;
  levelClock_.startTimingBySeconds(ADD_TIME);
  IsTiming_ = true;
  CurrentLevel& rec = Record();
  rec.levelRemainTime = levelClock_.WholeSeconds();
  rec.level = SaveModel::GetPlayer().level;
  rec.star = _score;
  rec.galleryId = galleryId_;
  SaveBoard();
  LocalSave::FlushAndWait();  // the revive was paid for with a video: kept whatever happens next
  return true;
}

void LevelPlay::Restart() {
  Record().level = -1;
  SaveModel::ForceStorageSave();
}

}  // namespace qm

// The level-play form: it opens the player's level on the board container of its size, turns
// taps on tiles into the level's rules, draws what they report (paths, stars, slides, the
// clock, the bomb, hints, theme changes, the counting gold) and opens the pause, revive, lose
// and win pop-ups.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/message_center.h"
#include "engine/tasks.h"
#include "engine/tween.h"
#include "game/level/level_play.h"
#include "ui/ui_base.h"

namespace qm {

class ItemView;
class LineItem;
class TextTimer;

class GameUI : public UIBase {
 public:
  static constexpr float ITEM_MOVE_TIME = 0.2f;
  static constexpr float ITEM_MOVE_DELAY = 0.5f;
  static constexpr float GOLD_ANI_TIME = 3;
  static constexpr float GOLD_ANI_MAX_NUM = 40;
  static constexpr float AUTO_HINT_DELAY = 3;
  static constexpr const char* BOMB_GUIDE_TIP =
      "Get bomb card of connecting to avoid exploading or you will fail!";

  // Opens a level-play form for the player's current level (replacing the normal form shown).
  static std::shared_ptr<GameUI> Create();
  // The form on display, or nullptr.
  static GameUI* Current();

  GameUI();
  ~GameUI() override;
  std::string GetTypeName() const override { return "GameUI"; }

  void Redisplay() override;
  void OnDestroyRoot() override;
  void Attach();
  void InitGame();

  // Taps and matches.
  void ClickItem(ItemView& item);
  void AllItemCancleClick();
  void ClearTip();
  void AutoHint(bool hint);

  // Props, pause and the answers of the pop-ups.
  void OnClickHint(bool needGold);
  void OnClickReset();
  void OnClickImage();
  void OnClickPause();
  // The same pause screen, opened because the window lost the focus.
  void PauseForFocusLoss();
  void OnClickGoldDebug();
  void OnClickLevelDebug() {}
  void BackToGame(const std::string& param);
  void BackToMainUI();
  void RefreshGold(float addGold);
  void OnMessage(const KeyValuesUpdate& kv);

  // One frame of the level: its clocks, the bomb's fuse, the clock label.
  void FrameUpdate(double dt);

  // What the screen holds, for tests, autoplay and benchmarks.
  LevelPlay& play() { return *play_; }
  const std::vector<ItemView*>& views() const { return views_; }
  // The view standing on a cell, or nullptr.
  ItemView* ViewAt(Point p) const;
  eng::Node* itemContent = nullptr;
  float itemSize = 0;
  // Local position of cell (i, j) in the board container (rim cells a quarter tile inwards).
  eng::Vec2 GetItemPos(int i, int j) const;
  int32_t goldShown() const { return goldShown_; }
  int starsInFlight() const { return starsInFlight_; }
  const std::vector<LineItem*>& tipItemList() const { return tipItemList_; }

 private:
  void InitLevel();
  void InitStartPos();
  void CreateItems();
  ItemView* CreateItem(Point cell, int32_t view);
  void ShowMatch(const LevelPlay::Match& m);
  void CreateAllStar(const PointList& pathList);
  void CreateTipLine(const PointList& pathList);
  void RefreshAllPictures();
  void RefreshPrices();
  void StartGoldAni(float addGold, float interval, float goldInterval);
  void OpenPause(bool chosen);
  void GameOver();
  void OpenWin();
  void Guide();
  void PlaySound(const std::string& path);
  eng::TweenManager* Tweens() const;

  std::unique_ptr<LevelPlay> play_ = std::make_unique<LevelPlay>();
  int row = 0, col = 0;
  float startX = 0, startY = 0;
  std::vector<ItemView*> views_;
  std::vector<LineItem*> tipItemList_;
  std::vector<ItemView*> tipItem_;
  eng::Text* scoreText = nullptr;
  eng::Text* levelText = nullptr;
  eng::Text* goldText = nullptr;
  eng::Text* timeText = nullptr;
  eng::Text* resetText = nullptr;
  eng::Text* changeImageText = nullptr;
  eng::Text* hintText = nullptr;
  eng::Image* viewMask = nullptr;
  TextTimer* textTimer = nullptr;
  ItemView* bombItem = nullptr;
  eng::TaskHandle hintTask;
  eng::TaskHandle goldAniCoro;
  int32_t goldShown_ = 0;
  int starsInFlight_ = 0;
  bool attached_ = false;
  bool pauseChosen_ = false;  // the pause screen open now was the player's own
};

// Registers the level screen's components with the view templates and hands the level-play
// form to whoever opens levels. Safe to call more than once.
void InstallLevelScreens();

}  // namespace qm

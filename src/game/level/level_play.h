// The rules of one level in progress, without views: set-up (deal or resume), selection and
// matching, slides, the level clock and the bomb, props for gold, the outcome, and every write
// of the in-progress record. The level screen drives it and draws what it reports.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/random.h"
#include "game/board.h"
#include "game/config.h"
#include "game/countdown.h"
#include "game/outcome.h"

namespace qm {

class LevelPlay {
 public:
  static constexpr int32_t HINT_PRICE = 100;
  static constexpr int32_t RESET_PRICE = 120;
  static constexpr int32_t CHANGE_IMAGE_PRICE = 60;
  static constexpr float TOTAL_TIME = 40;  // the bomb's full time, seconds
  static constexpr float TIP_TIME = 10;    // below this the bomb shows its digits
  static constexpr double ADD_TIME = 120;  // the revive's clock, seconds
  static constexpr int MAX_THEME_DRAWS = 1000;

  enum class State { Playing, Won, Over };

  struct Match {
    PointList path;               // every cell of the link, both tiles included
    Point first, second;          // the removed tiles' cells (before the slide)
    int32_t moveType = 0;         // the slide that followed (0: none)
    std::vector<TileMove> moves;  // tiles whose cell changed in the slide
    bool finished = false;        // the board is clear: the level is won
    int reshuffles = 0;           // free reshuffles after the match
  };
  struct Click {
    enum Kind { Ignored, Kept, Selected, Matched } kind = Ignored;
    Point selected;  // Selected: the one selected tile
    Match match;     // Matched
  };
  enum class Prop { Done, NoGold, Nothing };

  explicit LevelPlay(eng::Random& rng = eng::Random::Shared());

  // Form creation: the player's in-progress record, replaced by a fresh one for the player's
  // level when it belongs to another level (saved with the next write).
  static void initCurrentLevel();
  // Score, configuration, clock and board (dealt, or restored from the record), then the first
  // search for linkable pairs. Writes the theme and the board.
  void Setup();

  // A tap on a cell. Cells without a tile (the rim, empty cells, tiles already leaving) are
  // ignored, so a tap during a match's animation never selects a leaving tile.
  Click ClickItem(Point p);
  // A star reached the counter: the score rises by one and is written. True exactly once, when
  // the last star of a won level arrives: the win screen opens then.
  bool OnStarArrived();

  // One frame: the level clock (when running) and the bomb (when bombRuns: its view gets frames)
  // count down and write their time; at zero the level is over (onGameOver).
  void Update(double dt, bool bombRuns = true);
  // Starts or stops the level clock.
  void StartTiming(bool isTiming);

  // Props. The hint shows one linkable pair (nothing while one is shown); the shuffle deals the
  // remaining pictures again; the theme change needs a second theme in use before it takes gold.
  Prop OnClickHint(bool needGold);
  Prop OnClickReset();
  Prop OnClickImage();
  void ClearTip() { tipPair_.reset(); }

  // Answers of the pause and revive screens. A revive restarts the clock with ADD_TIME seconds
  // and writes level, score, clock and board into the fresh record; a restart marks the record
  // stale so the next form deals afresh.
  void Continue() { StartTiming(true); }
  bool Revive();
  static void Restart();
  // Game over from a clock at zero. Only a level still in play can end: a second expiry (the bomb
  // going off while the revive screen is open) neither clears the record again nor asks twice.
  bool GameOver();

  // Hooks to the screen: the level is over (open the revive screen); the bomb went off; the
  // level was won (paid and raised already).
  std::function<void()> onGameOver;
  std::function<void()> onWon;
  std::function<void()> onBombExploded;

  // State for the screen.
  const Board& board() const { return board_; }
  Board& board() { return board_; }
  const LevelConfig& config() const { return config_; }
  State state() const { return state_; }
  bool win() const { return state_ == State::Won; }
  int32_t score() const { return _score; }
  int32_t nowLevel() const { return nowLevel_; }
  int32_t galleryId() const { return galleryId_; }
  int32_t typeCount() const { return typeCount_; }
  int32_t moveType() const { return moveType_; }
  int32_t useTime() const { return useTime_; }
  // A won level: the stars it ends with (those still flying included) and the gold paid for it.
  int32_t winStars() const { return winStars_; }
  const WinGold& winGold() const { return winGold_; }
  int32_t needAddStarCount() const { return needAddStarCount_; }
  int32_t addStarCount() const { return addStarCount_; }
  bool IsTiming() const { return IsTiming_; }
  bool resumed() const { return resumed_; }
  const Countdown& levelClock() const { return levelClock_; }
  const Countdown& bombClock() const { return bombClock_; }
  float bombSeconds() const { return nowSec_; }
  bool bombDigitsShown() const { return bombDigits_; }
  const std::vector<Point>& clickList() const { return clickList_; }
  const std::optional<std::pair<Point, Point>>& tipPair() const { return tipPair_; }
  int totalReshuffles() const { return totalReshuffles_; }

 private:
  void InitScore();
  void InitConfig();
  void InitTime();
  void CreateItems();
  void AddScore(int32_t score);
  void SaveBoard();
  void DoMoveAni(Match& m);
  void GameFinish();
  void ClockSave();
  void BombCallback();
  void SendGameOverMessage();
  int32_t DrawThemeInUse();

  eng::Random& rng_;
  Board board_;
  LevelConfig config_;
  int32_t nowLevel_ = 0;
  int32_t galleryId_ = -1;
  int32_t typeCount_ = 0;
  int32_t moveType_ = 0;
  int32_t _score = 0;
  int32_t addStarCount_ = 0;
  int32_t needAddStarCount_ = 0;
  int32_t useTime_ = 0;
  int32_t winStars_ = 0;
  WinGold winGold_;
  bool winShown_ = false;
  bool resumed_ = false;
  State state_ = State::Playing;
  Countdown levelClock_;
  bool IsTiming_ = false;
  Countdown bombClock_;
  float nowSec_ = 0;
  float lastSec_ = 0;
  bool bombDigits_ = false;
  std::vector<Point> clickList_;
  std::optional<std::pair<Point, Point>> tipPair_;
  int totalReshuffles_ = 0;
};

}  // namespace qm

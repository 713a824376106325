// The pieces on the level screen's board: a tile's view (the "Item" component of a "GameItem"),
// the path pieces of a match or a hint ("LineItem" on "StarItem" and "TipItem"), and the star
// that flies from a matched path to the star counter.
#pragma once

#include <cstdint>
#include <string>

#include "engine/components.h"
#include "engine/tween.h"
#include "game/game_model.h"

namespace qm {

class GameUI;
class TextTimer;

// The tile on one cell. Its rules live in the board (qm::Item); this is what the player sees
// and touches. `view` is the tile's index on the board, which moves with it when tiles slide.
class ItemView : public eng::Component {
 public:
  static constexpr float SCALE_SMALL = 0.8f;
  static constexpr float SCALE_BIG = 1.0f;
  static constexpr float TOTAL_TIME = 40;
  static constexpr float TIP_TIME = 10;

  const char* Kind() const override { return "Item"; }

  int32_t itemType = -1;
  eng::Image* image = nullptr;
  eng::Image* bg = nullptr;
  eng::Button* uiBtn = nullptr;
  eng::Node* checkMark = nullptr;
  TextTimer* textTimer = nullptr;  // the bomb's digits (bomb tiles only)
  float totalSce = TOTAL_TIME;
  eng::Image* progress = nullptr;
  eng::TweenRef twinkleTween;
  bool isBomb = false;
  GameUI* gameUI = nullptr;
  int32_t view = -1;

  void Awake() override;

  // Tap: shows the mark, then hands the tile to the form.
  void OnClickItem();
  void CancleClick();
  void Select();
  // The matched tile leaves the board: its view is hidden at once.
  void fly();
  void Twinkle();
  void StopTwinkle();
  void SetItemSize(float s);
  // The picture of a type in a theme; type -1 hides the tile.
  void SetItemType(int32_t galleryId, int32_t type);
  // Re-pictures the tile in a new theme, fading it in after a random delay of up to 0.5 s.
  void ChangeGallery(int32_t galleryId, int32_t type);
  void SetAlpha(float alpha);
  // Marks the tile as the bomb and shows its fuse; ordinary tiles hide the bomb parts.
  void IsBomb(bool bomb);
  // The bomb's fuse as the level reports it: bar, digits, pulse.
  void ShowBomb(float secondsLeft, bool digits);
  // The bomb went off: it is an ordinary tile from now on.
  void Defuse();
  // Moves the view to a local position after a delay.
  void MoveTo(eng::Vec2 pos, float delay, float duration);

 private:
  eng::TweenManager* Tweens() const;
  eng::TweenRef bombPulse_;
};

// One cell of a drawn path: the halves of the line towards its neighbours on the path.
class LineItem : public eng::Component {
 public:
  const char* Kind() const override { return "LineItem"; }
  eng::Node* lineU = nullptr;
  eng::Node* lineD = nullptr;
  eng::Node* lineL = nullptr;
  eng::Node* lineR = nullptr;
  Point cell;

  // Shows the halves towards the previous and the next point of the path; each half is half a
  // tile plus 10 units long.
  void initLine(int index, const PointList& pointList, float height);
  void hideAllLine();
  void checkShowLine(const Point& now, const Point& next);
  void DestroyThis();
};

// A path piece that waits on its cell, then flies to the star counter as a star; its arrival
// is told on the message bus (REFRESH_STAR).
class Star : public LineItem {
 public:
  const char* Kind() const override { return "Star"; }
  eng::Vec2 flyPos;
  bool flyFlag = false;
  float timer = 0;
  int index = 0;
  int row = 0;  // the row of the cell when the flight starts: lower rows fly a little longer

  void initLine(int idx, const PointList& pointList, float height, eng::Vec2 fly);
  void Update(const eng::Time& time) override;

 private:
  void Fly();
};

}  // namespace qm

// Fixed values shared by the level screen, the stars and the theme gallery.
#pragma once

namespace qm {

struct Const {
  // A star waits this long on its cell before it flies to the counter (seconds).
  static constexpr float STAR_STAY_TIME = 0.5f;
  // Base flight time of a star, plus this interval per row index of its cell (seconds).
  static constexpr float STAR_FLY_TIME = 0.5f;
  static constexpr float STAR_FLY_INTERVAL_TIME = 0.05f;
  // unlockType of themes bought with gold and of themes unlocked by an advertisement.
  static constexpr const char* UNLOCK_TYPE_PAY = "pay";
  static constexpr const char* UNLOCK_TYPE_AD = "ad";
};

}  // namespace qm

// What the level screens reach beyond themselves: the running music, the store rating and the
// share prompt. Start-up plugs the music in; rating and sharing go to the platform's prompts
// unless a test puts its own; an unset link is only logged.
#pragma once

#include <functional>

namespace qm {

struct LevelLinks {
  std::function<void(bool on)> setMusicOn;
  std::function<void(bool on)> setSoundOn;
  std::function<void()> evaluate;
  std::function<void()> share;

  static LevelLinks& Get();
  static void Reset();
};

}  // namespace qm

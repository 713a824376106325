// Autoplay for testers and level designers: plays levels through the real level screen, tapping
// tile nodes through the input path at a human pace in game time, answering the pop-ups, and
// reporting one line per level and a summary. Anything that breaks fails the run.
#pragma once

#include <cstdint>
#include <ostream>

#include "engine/driver.h"
#include "engine/log.h"

namespace qm {

struct AutoplayOptions {
  int levels = 1;      // level attempts to play (a retry after a loss is an attempt)
  uint64_t seed = 1;   // the player's choices; the deals follow the game's own random source
  bool revive = true;  // take the revive offer (its video is answered at once)
  bool quiet = false;  // summary only
};

// The tallies of a run, for the summary and for callers that study the difficulty.
struct AutoplayLevel {
  int level = 0;
  bool won = false;
  bool revived = false;
};

// Plays from the player's current level. Returns 0 when every attempt ended and nothing broke;
// 1 with the reason written to `out` otherwise.
int RunAutoplay(eng::Driver& driver, const AutoplayOptions& options, const eng::LogCapture& log,
                std::ostream& out);

}  // namespace qm

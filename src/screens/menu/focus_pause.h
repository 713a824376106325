// Desktop games pause when their window loses the focus: a level in play opens its pause
// screen then, and the player resumes from it by choice.
#pragma once

namespace eng {
class Engine;
}

namespace qm {

// Hooks the engine's window-focus event: losing the focus pauses a level in play, unless a
// pop-up already stands over it (the pause screen itself, a win, a revive...).
void PauseLevelOnFocusLoss(eng::Engine& engine);

}  // namespace qm

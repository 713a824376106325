// Desktop keys beside the arrows, Enter and Escape: P pauses a level and resumes it from its
// pause screen, H takes the hint, F1 opens the help page (pausing a level in play first).
#pragma once

namespace eng {
class Engine;
}

namespace qm {

// Each key presses the on-screen button it stands for through the pointer routing, so it does
// exactly what the button does (the hint's price included) and nothing while the button is
// covered. Ctrl+Q is the application root's (it quits as the back key does).
void InstallShortcutKeys(eng::Engine& engine);

}  // namespace qm

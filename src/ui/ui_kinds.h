// Makes the UI framework's components available to view templates by kind name.
#pragma once

namespace qm {

// Registers WaitingPanel, WaitingAnimation, SafeAreaView, AdaptScreen and LoadingUI; safe to
// call more than once.
void RegisterUiKinds();

}  // namespace qm

// Plugs the audio player and the advertisement service into the application root's start-up
// hooks: music at start-up, the click sound of buttons, the banner and the consent pop-up.
#pragma once

namespace qm {

// Sets the root's music, sound and advertising hooks; the main-menu hook is left as it is.
void ConnectDeviceHooks();

}  // namespace qm

// What the program installs before its first scene: the device services in a language,
// and every scene and form-gallery sample.
#pragma once

#include <string>

#include "engine/engine.h"
#include "platform/localization.h"

namespace qm {

// The device services: word tables in the language, the system's address opener and facts
// (xdg-open and this machine on the desktop, the browser's in the web build), toasts, and the
// simulated ads and store (their screens are connected with the UI).
void InstallDeviceServices(Language language);

// Registers every scene and asks for the first one: the form gallery's showing form when form is
// not empty, else the scene named. False (with a message) for an unknown scene.
bool StartScene(eng::Engine& engine, const std::string& scene, const std::string& form);

}  // namespace qm

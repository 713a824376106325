// The demo scene the app opens for now: a picture, a title and a button that changes it.
#pragma once

#include "engine/node.h"

namespace qm {

void RegisterDemoScene(eng::World& world);

}  // namespace qm

// What the level screens reach beyond themselves.
#include "screens/level/level_links.h"

namespace qm {

LevelLinks& LevelLinks::Get() {
  static LevelLinks links;
  return links;
}

}  // namespace qm

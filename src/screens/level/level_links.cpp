// What the level screens reach beyond themselves.
#include "screens/level/level_links.h"

#include "pay/sdk_interface.h"

namespace qm {

namespace {
LevelLinks Defaults() {
  LevelLinks l;
  l.evaluate = [] { SDKInterface::Instance().Evaluate(); };
  l.share = [] { SDKInterface::Instance().Share(); };
  return l;
}
}  // namespace

LevelLinks& LevelLinks::Get() {
  static LevelLinks links = Defaults();
  return links;
}

void LevelLinks::Reset() {
  Get() = Defaults();
}

}  // namespace qm

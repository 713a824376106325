// Rating and sharing: not supported anywhere yet.
#include "pay/sdk_interface.h"

#include "engine/log.h"

namespace qm {

void SDKInterface::Evaluate() {
  eng::Log::Info("Not supported");
}
void SDKInterface::Share() {
  eng::Log::Info("Not supported");
}
void SDKDefault::Evaluate() {
  eng::Log::Info("Not supported");
}
void SDKDefault::Share() {
  eng::Log::Info("Not supported");
}

SDKInterface& SDKInterface::Instance() {
  static SDKAndroid instance;
  return instance;
}

}  // namespace qm

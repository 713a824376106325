// Rating and sharing: the rating page and a share mail where the device has no store prompt.
#include "pay/sdk_interface.h"

#include "core/build_settings.h"
#include "engine/log.h"
#include "platform/device.h"
#include "platform/http_client.h"

namespace qm {

std::string RatingPage() {
  return BuildSettings::GetString("pages.rating", "QM_RATING_URL");
}

std::string ShareMail() {
  std::string rating = RatingPage();
  std::string body =
      rating.empty() ? "Link the pairs with me in Quillmar!" : "Link the pairs with me: " + rating;
  return "mailto:?subject=" + UrlEncode("Quillmar") + "&body=" + UrlEncode(body);
}

void SDKInterface::Evaluate() {
  eng::Log::Info("store rating: not supported here");
  Device::Say("ServiceUnavailable");
}
void SDKInterface::Share() {
  eng::Log::Info("sharing: not supported here");
  Device::Say("ServiceUnavailable");
}
void SDKDefault::Evaluate() {
  Device::OpenLink(RatingPage());
}
void SDKDefault::Share() {
  Device::OpenLink(ShareMail());
}

SDKInterface& SDKInterface::Instance() {
  static SDKAndroid instance;
  return instance;
}

}  // namespace qm

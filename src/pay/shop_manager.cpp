// Coin shop buttons that sell through the web payment, and the contact mail.
#include "pay/shop_manager.h"

#include "core/build_settings.h"
#include "data/save_model.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/templates.h"
#include "pay/fb_statistics.h"
#include "pay/pay_view.h"
#include "pay/payment_ctrl.h"
#include "platform/device.h"
#include "platform/device_info.h"
#include "platform/http_client.h"
#include "platform/toast.h"
#include "platform/url_opener.h"

namespace qm {

ShopManager* ShopManager::instance = nullptr;

std::function<void()>& ShopManager::CloseGoldShop() {
  static std::function<void()> close;
  return close;
}

void ShopBtn::Init() {
  btn = GetNode()->Get<eng::Button>();
  eng::Node* p = GetNode()->Find("Price");
  eng::Node* c = GetNode()->Find("Coin");
  txt_price = p ? p->Get<eng::Text>() : nullptr;
  txt_coin = c ? c->Get<eng::Text>() : nullptr;
  payview::OnClick(btn, [this] {
    PaymentCtrl* pay = PaymentCtrl::Ensure();
    if (!pay) return;
    // Copies, not this: the shop may be gone when the order is paid.
    pay->OpenPurchasePanel(price, coin, [coins = coin] { CreditCoins(coins); });
  });
  payview::SetText(txt_price, payview::DollarText(price));
  payview::SetText(txt_coin, "x" + std::to_string(coin));
}

void ShopBtn::Credit() const {
  CreditCoins(coin);
}

void ShopBtn::CreditCoins(int32_t coin) {
  if (auto& close = ShopManager::CloseGoldShop()) close();
  SaveModel::AddGold(coin, true);
  ShowPurchaseToast(coin);
}

void ShopManager::Awake() {
  instance = this;
  shopBtns.clear();
  std::function<void(eng::Node&)> collect = [&](eng::Node& n) {
    if (auto* b = n.Get<ShopBtn>()) shopBtns.push_back(b);
    for (size_t i = 0; i < n.ChildCount(); ++i) collect(*n.Child(i));
  };
  collect(*GetNode());
  // Without a payment server the buttons give way to a line that says so, rather than a
  // purchase panel whose order can only fail.
  bool available = PaymentCtrl::Available();
  for (ShopBtn* b : shopBtns) {
    b->GetNode()->SetActive(available);
    if (available) b->Init();
  }
  payview::SetActive(GetNode()->Find("Unavailable"), !available);
}

void ShopManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void ContactUs::Start() {
  contactUsBtn = payview::Get<eng::Button>(GetNode(), "ContactUsBtn");
  versionTxt = payview::Get<eng::Text>(GetNode(), "VersionTxt");
  payview::OnClick(contactUsBtn, [this] { ContactUsClick(); });
  payview::SetText(versionTxt, VersionLine(Device::Info().AppVersion()));
}

std::string ContactUs::VersionLine(const std::string& version) {
  return FillIn(Device::FixedText("Version " + version, "ContactVersion"), version);
}

std::string ContactUs::ContactMail(const std::string& address, const std::string& device,
                                   const std::string& version) {
  std::string body = "\r\nDevice:" + device + "\r\nSystem:" + version + "\r\n";
  std::string subject = "Hello Quillmar " + version;
  // Each part encoded on its own: a device name with "&" or "?" cannot cut the body short.
  return "mailto:" + address + "?subject=" + UrlEncode(subject) + "&body=" + UrlEncode(body);
}

void ContactUs::ContactUsClick() {
  // A build without a support address says so rather than open a mail to nobody.
  std::string address = BuildSettings::GetString("supportMail", "QM_SUPPORT_MAIL");
  Device::OpenLink(
      address.empty() ? "" : ContactMail(address, Device::Info().DeviceName(), Device::Info().AppVersion()));
}

void RegisterShopComponents() {
  eng::ComponentRegistry::Register("ShopBtn", [](eng::Node& n, const eng::Props& p) -> eng::Component* {
    auto* b = n.Add<ShopBtn>();
    b->price = p.Int("price", 0);
    b->coin = p.Int("coin", 0);
    if (b->price <= 0 || b->coin <= 0) p.Fail("a shop button needs a positive price and coin");
    return b;
  });
  eng::ComponentRegistry::Register(
      "ShopManager", [](eng::Node& n, const eng::Props&) -> eng::Component* { return n.Add<ShopManager>(); });
  eng::ComponentRegistry::Register(
      "ContactUs", [](eng::Node& n, const eng::Props&) -> eng::Component* { return n.Add<ContactUs>(); });
}

}  // namespace qm

// The coin shop's web payment buttons (ShopManager with one ShopBtn per button) and the contact
// component that opens a prepared support mail.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/components.h"

namespace qm {

// One shop button: placed on the button's node in the view template with its price and coins;
// its labels are the children "Price" and "Coin".
class ShopBtn : public eng::Component {
 public:
  const char* Kind() const override { return "ShopBtn"; }
  eng::Button* btn = nullptr;
  eng::Text* txt_price = nullptr;
  int32_t price = 0;  // whole dollars, sent as the amount
  eng::Text* txt_coin = nullptr;
  int32_t coin = 0;

  void Init();
  // Run once the order is paid: closes the coin shop, adds the coins with the gold pop-up and
  // says so in a toast.
  void Credit() const;
  static void CreditCoins(int32_t coin);
};

class ShopManager : public eng::Component {
 public:
  const char* Kind() const override { return "ShopManager"; }
  static ShopManager* instance;
  std::vector<ShopBtn*> shopBtns;

  void Awake() override;
  void OnDestroy() override;

  // Closes the gold shortage pop-up attached last; the coin shop's form sets it.
  static std::function<void()>& CloseGoldShop();
};

class ContactUs : public eng::Component {
 public:
  const char* Kind() const override { return "ContactUs"; }
  eng::Button* contactUsBtn = nullptr;
  eng::Text* versionTxt = nullptr;

  void Start() override;
  void ContactUsClick();
  // "Version 1.2" in the player's language.
  static std::string VersionLine(const std::string& version);
  // The mailto address for a support address, device name and application version.
  static std::string ContactMail(const std::string& address, const std::string& device,
                                 const std::string& version);
};

void RegisterShopComponents();

}  // namespace qm

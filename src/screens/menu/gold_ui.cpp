// Coin shop and gold gain: the rewarded video, the five store packs with their local prices.
#include "screens/menu/gold_ui.h"

#include "core/json_extention.h"
#include "core/message_center.h"
#include "data/save_model.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node_tweens.h"
#include "game/config.h"
#include "platform/device.h"
#include "screens/menu/menu_links.h"

namespace qm {

std::weak_ptr<GoldNotEnoughUI> GoldNotEnoughUI::instance;

std::shared_ptr<GoldNotEnoughUI> GoldNotEnoughUI::Create() {
  auto form = std::make_shared<GoldNotEnoughUI>();
  form->Init();
  return form;
}

void GoldNotEnoughUI::Init() {
  MakePopUp(*this);
  Redisplay();
}

void GoldNotEnoughUI::Redisplay() {
  CreateAndAttachRoot("GoldNotEnoughUI");
  Attach();
  Refresh();
}

void GoldNotEnoughUI::Attach() {
  instance = std::static_pointer_cast<GoldNotEnoughUI>(shared_from_this());
  if (!root) return;
  AddBtnListener("CloseBtn", [this] { Close(); });
  AddBtnListener("AdBtn", [this] { OnClickADBtn(); });
  for (int n = 1; n <= kProducts; ++n)
    AddBtnListener("IAP_Product/IAP_" + std::to_string(n) + "/Buy", [this, n] { OnClickIAP(n); });
  AddBtnListener("IAP_Product/Restore", [this] { OnClickRestore(); });
  gold = JsonExtention::GetInt(Config::Instance().commonNode(), "adGold");
  SetText("AdBtn/Text", "+" + std::to_string(gold));
  SetText("Top/Image/TitleText", Device::Text(TextKey::GoldNotEnoughUI_Title));
  SetText("HintText", Device::Text(TextKey::GoldNotEnoughUI_Hint));
  goldText = FindAChild<eng::Text>("Gold/Text");
  SetActive("IAP_Product/Restore", false);
  GetListPrice();
}

void GoldNotEnoughUI::GetListPrice() {
  for (int n = 1; n <= kProducts; ++n) {
    std::string name = "Coins" + std::to_string(n);
    SetText("IAP_Product/IAP_" + std::to_string(n) + "/Buy/Text",
            Device::Store().GetLocalizedPriceString(name));
  }
  // Each pack's title ("500 Coins") from the store's catalogue.
  std::weak_ptr<UIBase> weak = shared_from_this();
  Device::Store().Initialize(
      [weak](IAPOperationStatus status, const std::string&, const std::vector<StoreProduct>& products) {
        auto self = weak.lock();
        if (!self || !self->root || status != IAPOperationStatus::success) return;
        for (const StoreProduct& p : products)
          for (int n = 1; n <= kProducts; ++n)
            if (p.productName == "Coins" + std::to_string(n))
              self->SetText("IAP_Product/IAP_" + std::to_string(n) + "/Amount", p.localizedTitle);
      });
}

void GoldNotEnoughUI::Refresh() {
  if (goldText) goldText->text = std::to_string(SaveModel::GetPlayer().gold);
}

void GoldNotEnoughUI::OnDestroyRoot() {
  goldText = nullptr;
  UIBase::OnDestroyRoot();
}

void GoldNotEnoughUI::OnClickADBtn() {
  std::weak_ptr<GoldNotEnoughUI> weak = std::static_pointer_cast<GoldNotEnoughUI>(shared_from_this());
  int32_t pay = gold;
  Device::Ads().ShowRewardedVideo([weak, pay](bool) {
    // Closed first, so that the gold-gain screen it opens is not the pop-up the close takes.
    if (auto self = weak.lock()) self->Close();
    SaveModel::AddGold(pay, true);
    MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::REFRESH_RES, pay);
  });
}

void GoldNotEnoughUI::OnClickIAP(int product) {
  eng::Log::Info("ON CLICK IAP_" + std::to_string(product));
  if (MenuLinks::Get().buyCoins) MenuLinks::Get().buyCoins(product);
  Close();
}

void GoldNotEnoughUI::OnClickRestore() {
  if (MenuLinks::Get().restorePurchases) MenuLinks::Get().restorePurchases();
}

// ---- GetGoldUI -----------------------------------------------------------------------------

std::shared_ptr<GetGoldUI> GetGoldUI::Create(int32_t gold) {
  auto form = std::make_shared<GetGoldUI>();
  form->Init(gold);
  return form;
}

void GetGoldUI::Init(int32_t value) {
  MakePopUp(*this);
  CreateAndAttachRoot("GetGoldUI");
  gold = value;
  Attach();
}

void GetGoldUI::Attach() {
  if (!root) return;
  if (eng::Node* bg = FindAChild("Bg"); bg && eng::Engine::Current()) {
    // One full turn every three seconds for as long as the pop-up lives.
    eng::DoRotate(eng::Engine::Current()->Tweens(), *bg, 360, 3.0f)
        .SetEase(eng::Ease::Linear)
        .SetLoops(-1, eng::LoopType::Restart);
  }
  SetText("Value", "x" + std::to_string(gold));
  AddBtnListener("", [this] { Close(); });
}

}  // namespace qm

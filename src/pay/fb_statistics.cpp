// Buying and granting store products.
#include "pay/fb_statistics.h"

#include "core/message_center.h"
#include "data/local_save.h"
#include "data/save_model.h"
#include "engine/log.h"
#include "platform/device.h"

namespace qm {

std::unordered_set<const FBstatistics*>& FBstatistics::Live() {
  static std::unordered_set<const FBstatistics*> live;
  return live;
}

FBstatistics::~FBstatistics() {
  Live().erase(this);
}

template <typename F>
auto FBstatistics::Guarded(F f) {
  return [this, f](auto&&... args) {
    if (Live().count(this)) (this->*f)(std::forward<decltype(args)>(args)...);
  };
}

void FBstatistics::OnCreated() {
  GetNode()->SetPersistent(true);
  Live().insert(this);
  Device::Store().Initialize(Guarded(&FBstatistics::InitializationComplete));
}

void FBstatistics::InitializationComplete(IAPOperationStatus status, const std::string& message,
                                          const std::vector<StoreProduct>&) {
  if (status == IAPOperationStatus::fail) eng::Log::Error("Error occurred: " + message);
}

void FBstatistics::MakeBuyProduct(int32_t indexProduct) {
  if (indexProduct < 1 || indexProduct > 5) return;
  Device::Store().BuyProduct("Coins" + std::to_string(indexProduct), Guarded(&FBstatistics::ProductBought));
}

void FBstatistics::OnClickRemoveAds() {
  // A product kept for good is bought once: owned, it is not offered again.
  if (LocalSave::GetInt(KEY_REMOVE_ADS) == 1) {
    eng::Log::Info("store: RemoveAds is owned already; nothing to buy");
    return;
  }
  Device::Store().BuyProduct("RemoveAds", Guarded(&FBstatistics::ProductBought));
}

void FBstatistics::Restore() {
  Device::Store().RestorePurchases(Guarded(&FBstatistics::ProductRestoredCallback),
                                   Guarded(&FBstatistics::RestoreDone));
}

void FBstatistics::ProductRestoredCallback(IAPOperationStatus status, const std::string& message,
                                           const StoreProduct&) {
  if (status == IAPOperationStatus::success)
    eng::Log::Info("Restore product success!: " + message);
  else
    eng::Log::Info("Restore product failed: " + message);
}

void FBstatistics::RestoreDone() {
  eng::Log::Info("Restore done");
}

void FBstatistics::ProductBought(IAPOperationStatus status, const std::string& message,
                                 const StoreProduct& product) {
  if (status == IAPOperationStatus::fail) return;
  bool debug = Device::Store().DebugLogs();
  if (debug) {
    std::string line = "Buy product completed: " + product.localizedTitle +
                       " receive value: " + std::to_string(product.value);
    eng::Log::Info(line);
    Device::Toast().Show(line, 3, eng::Color{255, 255, 255, 255});
  }
  switch (product.productType) {
    case ProductType::Consumable:
      SaveModel::AddGold(product.value, true);
      MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::REFRESH_RES,
                                 static_cast<int>(product.value));
      ShowPurchaseToast(product.value);
      break;
    case ProductType::NonConsumable:
      Device::Ads().RemoveAds(true);
      ShowRemoveAdsToast();
      LocalSave::SaveInt(1, KEY_REMOVE_ADS);
      break;
    default:
      if (debug) eng::Log::Info("Buy product failed: " + message);
      break;
  }
}

void ShowPurchaseToast(int32_t coins) {
  std::string n = std::to_string(coins);
  Device::Toast().Show(FillIn(Device::FixedText("Successful purchase " + n + " coins!", "ToastPurchase"), n),
                       3, kToastGreen);
}

void ShowRemoveAdsToast() {
  Device::Toast().Show(Device::FixedText("Successful remove ads !", "ToastRemoveAds"), 3, kToastGreen);
}

}  // namespace qm

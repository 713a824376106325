// The store-purchase handler: buys coin packs and the removal of ads through the installed app
// store and grants what was bought. Lives for the whole run on a node that survives scene loads.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/tolvar_singleton.h"
#include "platform/store.h"

namespace qm {

class FBstatistics : public TolvarSingleton<FBstatistics> {
 public:
  const char* Kind() const override { return "FBstatistics"; }

  // Replaces the singleton's creation hook: keeps the node across scene loads and initialises
  // the store. It is not registered among the run's singletons, and a second copy is allowed.
  void OnCreated() override;

  void InitializationComplete(IAPOperationStatus status, const std::string& message,
                              const std::vector<StoreProduct>& products);
  // 1 to 5 buy Coins1 to Coins5; any other number buys nothing.
  void MakeBuyProduct(int32_t indexProduct);
  void OnClickRemoveAds();
  // Restoring reports the products owned; it grants nothing.
  void Restore();
  void ProductRestoredCallback(IAPOperationStatus status, const std::string& message,
                               const StoreProduct& product);
  void RestoreDone();
  // Grants a bought product: gold for a coin pack, no more ads for RemoveAds.
  void ProductBought(IAPOperationStatus status, const std::string& message, const StoreProduct& product);

  static constexpr const char* KEY_REMOVE_ADS = "isRemoveAds";

  ~FBstatistics() override;

 private:
  // Store answers may come frames later; they reach this handler only while it lives.
  template <typename F>
  auto Guarded(F f);
  static std::unordered_set<const FBstatistics*>& Live();
};

// The green toasts of a purchase granted, in the player's language: the coins bought (store or
// web payment) and the removal of the ads.
void ShowPurchaseToast(int32_t coins);
void ShowRemoveAdsToast();

}  // namespace qm

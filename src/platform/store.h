// The app-store purchase service: products by name, buying, restoring non-consumables and
// localised prices.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qm {

enum class ProductType : int { Consumable = 0, NonConsumable = 1, Subscription = 2 };
enum class IAPOperationStatus : int { success = 0, fail = 1 };

struct StoreProduct {
  std::string productName;  // "RemoveAds", "Coins1" .. "Coins5"
  ProductType productType = ProductType::Consumable;
  int32_t value = 0;  // coins a pack pays
  std::string localizedTitle;
  std::string localizedPriceString;
};

class StoreService {
 public:
  using InitDone = std::function<void(IAPOperationStatus, const std::string& message,
                                      const std::vector<StoreProduct>& products)>;
  using ProductDone =
      std::function<void(IAPOperationStatus, const std::string& message, const StoreProduct& product)>;

  virtual ~StoreService() = default;
  // done runs once with success or failure.
  virtual void Initialize(InitDone done) = 0;
  // Runs the store's purchase flow; done arrives once with the product, or with failure (the
  // product then carries at least its name).
  virtual void BuyProduct(const std::string& productName, ProductDone done) = 0;
  // One perProduct call for every non-consumable owned, then done.
  virtual void RestorePurchases(ProductDone perProduct, std::function<void()> done) = 0;
  // The price ready to show ("€0.99"); "" for an unknown product.
  virtual std::string GetLocalizedPriceString(const std::string& productName) const = 0;
  // The store's own diagnostic setting.
  virtual bool DebugLogs() const = 0;
};

}  // namespace qm

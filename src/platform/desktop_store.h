// The desktop's app store: a local store that sells the products of a catalogue after a
// confirm dialog, and remembers the non-consumables bought, across runs, for restoring.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/prefs.h"
#include "platform/localization.h"
#include "platform/store.h"

namespace qm {

// The store's confirm dialog: buy (true) or cancel (false).
class StorePresenter {
 public:
  virtual ~StorePresenter() = default;
  virtual void ConfirmPurchase(const StoreProduct& product, std::function<void(bool buy)> answered) = 0;
};

// A product catalogue: {"debug": false, "currency": {"en": "USD", ...}, "products": [{"name":
// "Coins1", "kind": "consumable", "coins": 100, "title": {"en": "...", "fr": "...", "es": "..."},
// "price": {"en": "$0.99", ...}}]}. currency, title and price may also be plain texts. kind is
// consumable, nonConsumable or subscription. One currency a language (USD, EUR or GBP), and every
// price of that language is written in it.
struct StoreCatalog {
  std::vector<StoreProduct> products;
  bool debug = false;
  std::string currency;             // of the language: "USD"
  std::vector<std::string> faults;  // entries left out, prices in another currency, and why
};
StoreCatalog ParseStoreCatalog(const std::string& text, Language language);
// Reads Config/StoreCatalog.json under assetsDir in every language and writes one line a fault;
// returns the number of faults.
int CheckStoreCatalog(const std::string& assetsDir, std::ostream& out);

class DesktopStore : public StoreService {
 public:
  static constexpr const char* KEY_OWNED = "store_owned";  // names of non-consumables, comma-separated
  static constexpr const char* kCatalogPath = "Config/StoreCatalog";

  // Reads the catalogue through the resource store in the given language.
  DesktopStore(eng::PrefStore& prefs, Language language, StorePresenter* presenter = nullptr);
  DesktopStore(eng::PrefStore& prefs, StoreCatalog catalog, StorePresenter* presenter = nullptr);
  void SetPresenter(StorePresenter* presenter) { presenter_ = presenter; }

  void Initialize(InitDone done) override;
  void BuyProduct(const std::string& productName, ProductDone done) override;
  void RestorePurchases(ProductDone perProduct, std::function<void()> done) override;
  std::string GetLocalizedPriceString(const std::string& productName) const override;
  bool DebugLogs() const override { return catalog_.debug; }

  const StoreProduct* Find(const std::string& name) const;
  std::vector<std::string> Owned() const;

 private:
  void Own(const std::string& name);

  eng::PrefStore& prefs_;
  StoreCatalog catalog_;
  StorePresenter* presenter_;
  bool buying_ = false;
};

}  // namespace qm

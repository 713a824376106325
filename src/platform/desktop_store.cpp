// The local store: catalogue, confirm dialog, owned products.
#include "platform/desktop_store.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/log.h"
#include "engine/resources.h"

namespace qm {

namespace {

// A text that is either plain or one per language (English when the language lacks it).
std::string LocalText(const nlohmann::json& v, Language language) {
  if (v.is_string()) return v.get<std::string>();
  if (!v.is_object()) return "";
  for (std::string_view code : {LanguageCode(language), std::string_view("en")}) {
    auto it = v.find(std::string(code));
    if (it != v.end() && it->is_string()) return it->get<std::string>();
  }
  return "";
}

// The sign every price of a currency carries.
const char* CurrencySign(const std::string& code) {
  if (code == "USD") return "$";
  if (code == "EUR") return "\u20ac";
  if (code == "GBP") return "\u00a3";
  return nullptr;
}

}  // namespace

StoreCatalog ParseStoreCatalog(const std::string& text, Language language) {
  StoreCatalog catalog;
  nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object() || !root.contains("products") ||
      !root["products"].is_array()) {
    catalog.faults.push_back("store catalogue is not an object with a \"products\" list");
    return catalog;
  }
  if (auto d = root.find("debug"); d != root.end() && d->is_boolean()) catalog.debug = d->get<bool>();
  catalog.currency = LocalText(root.value("currency", nlohmann::json()), language);
  const char* sign = CurrencySign(catalog.currency);
  if (catalog.currency.empty())
    catalog.faults.push_back("no currency for " + std::string(LanguageCode(language)));
  else if (!sign)
    catalog.faults.push_back("unknown currency \"" + catalog.currency + "\" (USD, EUR or GBP)");
  int index = 0;
  for (const nlohmann::json& p : root["products"]) {
    std::string where = "product " + std::to_string(index++);
    if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) {
      catalog.faults.push_back(where + ": no name");
      continue;
    }
    StoreProduct product;
    product.productName = p["name"].get<std::string>();
    where = product.productName;
    bool plain = !where.empty() && std::all_of(where.begin(), where.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (!plain) {
      catalog.faults.push_back("product " + std::to_string(index - 1) +
                               ": a name is letters, digits and _ only");
      continue;
    }
    std::string kind = p.value("kind", "");
    if (kind == "consumable")
      product.productType = ProductType::Consumable;
    else if (kind == "nonConsumable")
      product.productType = ProductType::NonConsumable;
    else if (kind == "subscription")
      product.productType = ProductType::Subscription;
    else {
      catalog.faults.push_back(where + ": unknown kind \"" + kind + "\"");
      continue;
    }
    auto coins = p.find("coins");
    if (coins != p.end() && !(coins->is_number_integer() && *coins >= 0 && *coins <= 100000000)) {
      catalog.faults.push_back(where + ": coins is not a whole number from 0 to 100000000");
      continue;
    }
    product.value = coins != p.end() ? coins->get<int32_t>() : 0;
    product.localizedTitle = LocalText(p.value("title", nlohmann::json()), language);
    product.localizedPriceString = LocalText(p.value("price", nlohmann::json()), language);
    if (product.localizedPriceString.empty()) {
      catalog.faults.push_back(where + ": no price");
      continue;
    }
    if (sign && product.localizedPriceString.find(sign) == std::string::npos)
      catalog.faults.push_back(where + ": the " + std::string(LanguageCode(language)) + " price \"" +
                               product.localizedPriceString + "\" is not in " + catalog.currency);
    if (product.localizedTitle.empty()) product.localizedTitle = product.productName;
    auto same = [&](const StoreProduct& o) { return o.productName == product.productName; };
    if (std::any_of(catalog.products.begin(), catalog.products.end(), same)) {
      catalog.faults.push_back(where + ": listed twice");
      continue;
    }
    catalog.products.push_back(std::move(product));
  }
  return catalog;
}

int CheckStoreCatalog(const std::string& assetsDir, std::ostream& out) {
  std::ifstream in(std::filesystem::path(assetsDir) / "Config" / "StoreCatalog.json", std::ios::binary);
  if (!in) {
    out << "Config/StoreCatalog: missing\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  int faults = 0;
  for (Language l : {Language::en, Language::fr, Language::es})
    for (const std::string& f : ParseStoreCatalog(text.str(), l).faults) {
      out << "Config/StoreCatalog (" << LanguageCode(l) << "): " << f << "\n";
      ++faults;
    }
  return faults;
}

namespace {
StoreCatalog LoadCatalog(Language language) {
  std::optional<std::string> text = eng::Resources::LoadText(DesktopStore::kCatalogPath);
  if (!text) {
    eng::Log::Error("store catalogue missing: " + std::string(DesktopStore::kCatalogPath));
    return {};
  }
  StoreCatalog catalog = ParseStoreCatalog(*text, language);
  for (const std::string& f : catalog.faults) eng::Log::Warning("store catalogue: " + f);
  return catalog;
}
}  // namespace

DesktopStore::DesktopStore(eng::PrefStore& prefs, Language language, StorePresenter* presenter)
    : DesktopStore(prefs, LoadCatalog(language), presenter) {}

DesktopStore::DesktopStore(eng::PrefStore& prefs, StoreCatalog catalog, StorePresenter* presenter)
    : prefs_(prefs), catalog_(std::move(catalog)), presenter_(presenter) {}

void DesktopStore::Initialize(InitDone done) {
  if (!done) return;
  if (catalog_.products.empty())
    done(IAPOperationStatus::fail, "no products in the store catalogue", {});
  else
    done(IAPOperationStatus::success, "", catalog_.products);
}

const StoreProduct* DesktopStore::Find(const std::string& name) const {
  for (const StoreProduct& p : catalog_.products)
    if (p.productName == name) return &p;
  return nullptr;
}

void DesktopStore::BuyProduct(const std::string& productName, ProductDone done) {
  auto fail = [&](const std::string& message) {
    StoreProduct named;
    named.productName = productName;
    if (const StoreProduct* p = Find(productName)) named = *p;
    if (done) done(IAPOperationStatus::fail, message, named);
  };
  const StoreProduct* product = Find(productName);
  if (!product) return fail("unknown product " + productName);
  if (buying_) return fail("another purchase is in progress");
  // A non-consumable is bought once, as real stores have it: owned, it is refused (restoring
  // purchases reports it instead).
  if (product->productType == ProductType::NonConsumable) {
    std::vector<std::string> owned = Owned();
    if (std::find(owned.begin(), owned.end(), productName) != owned.end())
      return fail(productName + " is owned already");
  }
  auto answered = [this, p = *product, done](bool buy) {
    buying_ = false;
    if (!buy) {
      if (done) done(IAPOperationStatus::fail, "purchase cancelled", p);
      return;
    }
    if (p.productType == ProductType::NonConsumable) Own(p.productName);
    eng::Log::Info("store: bought " + p.productName + " (simulated)");
    if (done) done(IAPOperationStatus::success, "purchase complete", p);
  };
  if (!presenter_) {
    // Nothing on screen can ask the player: a store without its dialog sells nothing.
    return fail("the store cannot ask the player to confirm");
  }
  buying_ = true;
  presenter_->ConfirmPurchase(*product, std::move(answered));
}

void DesktopStore::RestorePurchases(ProductDone perProduct, std::function<void()> done) {
  for (const std::string& name : Owned()) {
    const StoreProduct* p = Find(name);
    if (!p) continue;  // no longer sold: nothing to restore
    if (perProduct) perProduct(IAPOperationStatus::success, p->productName, *p);
  }
  if (done) done();
}

std::string DesktopStore::GetLocalizedPriceString(const std::string& productName) const {
  const StoreProduct* p = Find(productName);
  return p ? p->localizedPriceString : "";
}

std::vector<std::string> DesktopStore::Owned() const {
  std::vector<std::string> names;
  std::stringstream in(prefs_.GetString(KEY_OWNED));
  std::string name;
  while (std::getline(in, name, ','))
    if (!name.empty()) names.push_back(name);
  return names;
}

void DesktopStore::Own(const std::string& name) {
  std::vector<std::string> names = Owned();
  if (std::find(names.begin(), names.end(), name) != names.end()) return;
  names.push_back(name);
  std::string joined;
  for (const std::string& n : names) joined += (joined.empty() ? "" : ",") + n;
  prefs_.SetString(KEY_OWNED, joined);
  prefs_.Flush();
}

}  // namespace qm

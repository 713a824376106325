// Small lookups of the payment templates' nodes by name, logged when missing.
#pragma once

#include <string>

#include "engine/components.h"
#include "engine/node.h"

namespace qm::payview {

eng::Node* NodeAt(eng::Node* root, const std::string& path);
template <typename T>
T* Get(eng::Node* root, const std::string& path) {
  eng::Node* n = NodeAt(root, path);
  return n ? n->Get<T>() : nullptr;
}
void SetActive(eng::Node* n, bool on);
void SetText(eng::Text* t, const std::string& s);
// Replaces the button's click listeners with fn.
void OnClick(eng::Button* b, std::function<void()> fn);
// A web payment's price in whole US dollars, written as the player's language writes dollars
// ("$5"; "5 $" in French), the way the store's packs beside it are written.
std::string DollarText(int32_t dollars);

}  // namespace qm::payview

namespace qm {

// Puts the current language's text of a word-table entry ("Services" section) on the node's
// label, or on its input field's placeholder, whenever the node is shown. Without an entry the
// template's own text stays.
class PayText : public eng::Component {
 public:
  const char* Kind() const override { return "PayText"; }
  std::string id;
  void OnEnable() override;
};

}  // namespace qm

// Node lookups for the payment components.
#include "pay/pay_view.h"

#include "engine/log.h"
#include "platform/device.h"
#include "platform/localization.h"

namespace qm::payview {

eng::Node* NodeAt(eng::Node* root, const std::string& path) {
  eng::Node* n = root ? root->Find(path) : nullptr;
  if (!n) eng::Log::Warning("payment view: missing node " + path);
  return n;
}

void SetActive(eng::Node* n, bool on) {
  if (n) n->SetActive(on);
}

void SetText(eng::Text* t, const std::string& s) {
  if (t) t->text = s;
}

void OnClick(eng::Button* b, std::function<void()> fn) {
  if (!b) return;
  b->onClick.Clear();
  if (fn) b->onClick.Add(std::move(fn));
}

std::string DollarText(int32_t dollars) {
  std::string n = std::to_string(dollars);
  return FillIn(Device::FixedText("$" + n, "WebPrice"), n);
}

}  // namespace qm::payview

namespace qm {

void PayText::OnEnable() {
  std::string text = Device::Localization().ServiceText(id);
  if (text.empty() || text == id) return;
  if (auto* field = GetNode()->Get<eng::InputField>()) {
    field->placeholder = text;
  } else if (auto* label = GetNode()->Get<eng::Text>()) {
    label->text = text;
  }
}

}  // namespace qm

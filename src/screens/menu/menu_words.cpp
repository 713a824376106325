// The menu's own words, from the "Menu" member of the localisation service's word tables.
#include "screens/menu/menu_words.h"

#include "engine/templates.h"
#include "platform/device.h"

namespace qm {

std::string MenuWord(const std::string& id) {
  return Device::Localization().MenuText(id);
}

void MenuWordLabel::Awake() {
  if (auto* t = GetNode()->Get<eng::Text>()) t->text = MenuWord(id);
}

void RegisterMenuWords() {
  eng::ComponentRegistry::Register("MenuWord", [](eng::Node& n, const eng::Props& p) -> eng::Component* {
    auto* c = n.Add<MenuWordLabel>();
    c->id = p.String("id");
    if (c->id.empty()) p.Fail("a menu word needs an id");
    return c;
  });
}

}  // namespace qm

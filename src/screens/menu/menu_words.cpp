// The menu's own words. The game's shared texts live in the word tables of the localisation
// service; these are the few that only the menu's pictures carry.
#include "screens/menu/menu_words.h"

#include <map>

#include "engine/log.h"
#include "engine/templates.h"
#include "platform/device.h"

namespace qm {
namespace {

struct Word {
  const char* en;
  const char* fr;
  const char* es;
};

const std::map<std::string, Word>& Words() {
  // French puts a narrow no-break space (U+202F) before ":".
  static const std::map<std::string, Word> words = {
      {"tagline",
       {"Link the pairs, clear the board", "Reliez les paires, videz le plateau",
        "Une las parejas, vacía el tablero"}},
      {"web_shop", {"Pay on the web", "Payer sur le web", "Pagar en la web"}},
      {"tap_to_continue", {"Tap to continue", "Touchez pour continuer", "Toca para continuar"}},
      {"in_use", {"\u2713 In use", "\u2713 Choisi", "\u2713 En uso"}},
      {"tap_to_use", {"Tap to use", "À choisir", "Elegir"}},
      {"notify", {"Notify", "Alertes", "Avisos"}},
      {"restart_question",
       {"The board is dealt again and the clock restarts.", "Le plateau est redistribué et le chrono repart.",
        "El tablero se reparte de nuevo y el reloj vuelve a empezar."}},
      {"owned", {"Owned", "Acquis", "Tuyo"}},
      {"free", {"Free", "Gratuit", "Gratis"}},
      {"cancel", {"Cancel", "Annuler", "Cancelar"}},
      {"ok", {"OK", "OK", "Aceptar"}},
      {"on", {"ON", "OUI", "SÍ"}},
      {"off", {"OFF", "NON", "NO"}},
      {"step1", {"A straight link", "Un lien tout droit", "Una línea recta"}},
      {"step2", {"One turn", "Un virage", "Un giro"}},
      {"step3", {"Two turns", "Deux virages", "Dos giros"}},
      {"step4", {"Three turns: not allowed", "Trois virages\u202f: interdit", "Tres giros: no se permite"}},
  };
  return words;
}

}  // namespace

std::string MenuWord(const std::string& id) {
  auto it = Words().find(id);
  if (it == Words().end()) {
    eng::Log::Warning("menu word missing: " + id);
    return id;
  }
  switch (Device::Localization().Current()) {
    case Language::fr:
      return it->second.fr;
    case Language::es:
      return it->second.es;
    default:
      return it->second.en;
  }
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

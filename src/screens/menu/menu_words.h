// The menu screens' own small words (badges, captions, the tagline), looked up in the "Menu"
// member of the word tables, and the "MenuWord" template component that writes one into its
// node's label when it is built.
#pragma once

#include <string>

#include "engine/components.h"

namespace qm {

// The word of an identifier of the tables' "Menu" member in the current language (English when
// the language lacks it); the identifier itself for an unknown one.
std::string MenuWord(const std::string& id);

class MenuWordLabel : public eng::Component {
 public:
  const char* Kind() const override { return "MenuWord"; }
  std::string id;
  void Awake() override;
};

// Adds "MenuWord" to the template kinds.
void RegisterMenuWords();

}  // namespace qm

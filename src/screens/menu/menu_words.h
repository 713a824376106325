// The menu screens' own small words (badges, captions, the tagline) in the three languages, and
// the "MenuWord" template component that writes one into its node's label when it is built.
#pragma once

#include <string>

#include "engine/components.h"

namespace qm {

// The word of an id in the current language (English when the language lacks it); the id itself
// for an unknown one.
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

// The level screens' own fixed texts. English keeps the fixed text as written; French and Spanish
// take the word table's text (its "Menu" member) under the given id.
#pragma once

#include <string>

#include "platform/device.h"

namespace qm {

inline std::string LevelWord(const char* english, const std::string& id) {
  return Device::FixedText(english, id);
}

}  // namespace qm

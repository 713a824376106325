// Short messages that show over the game for a few seconds.
#pragma once

#include <string>

#include "engine/render.h"

namespace qm {

class ToastService {
 public:
  virtual ~ToastService() = default;
  virtual void Show(const std::string& text, float seconds, eng::Color color) = 0;
};

// The game's toast colour.
inline constexpr eng::Color kToastGreen{46, 160, 67, 255};
// A notice that something cannot be done here (a service this device lacks, a link not set up).
inline constexpr eng::Color kToastNotice{88, 76, 128, 255};

}  // namespace qm

// Colour helpers shared by every drawing back end.
#include "engine/render.h"

#include <algorithm>
#include <cctype>

namespace eng {

Color Color::FromFloat(float r, float g, float b, float a) {
  auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {byte(r), byte(g), byte(b), byte(a)};
}

bool Color::Parse(const std::string& text, Color& out) {
  out = Color{};
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  uint8_t bytes[4] = {255, 255, 255, 255};
  for (size_t i = 1; i < text.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    bytes[i / 2] = static_cast<uint8_t>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
  out = {bytes[0], bytes[1], bytes[2], bytes[3]};
  return true;
}

}  // namespace eng

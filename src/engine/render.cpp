// Colour and rectangle helpers shared by every drawing back end.
#include "engine/render.h"

#include <algorithm>
#include <cctype>
#include <cmath>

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

RectF RectF::CutTo(const RectF& o) const {
  float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

namespace {
// A coordinate held far beyond any canvas before it becomes whole pixels: a template may place a
// node at an absurd position, and such a float does not fit an int. Not-a-number goes low.
float InReach(float v) {
  constexpr float kFar = 1 << 24;
  return v > -kFar ? std::min(v, kFar) : -kFar;
}
}  // namespace

PixelRect PixelRect::Around(const RectF& r, int pad) {
  int x0 = static_cast<int>(std::floor(InReach(r.x))) - pad,
      y0 = static_cast<int>(std::floor(InReach(r.y))) - pad;
  int x1 = static_cast<int>(std::ceil(InReach(r.x + r.w))) + pad;
  int y1 = static_cast<int>(std::ceil(InReach(r.y + r.h))) + pad;
  return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect PixelRect::Union(const PixelRect& o) const {
  if (Empty()) return o;
  if (o.Empty()) return *this;
  int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
  int x1 = std::max(x + w, o.x + o.w), y1 = std::max(y + h, o.y + o.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect PixelRect::Intersect(const PixelRect& o) const {
  int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  int x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace eng

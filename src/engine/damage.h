// Where two pictures differ: the commands of the new draw list that are not in the old one, in
// the same order, and the old ones that are gone, each counted by the window pixels it can
// touch; merged into a few whole-pixel rectangles. Every back end draws and presents only those.
#pragma once

#include <functional>
#include <vector>

#include "engine/render.h"

namespace eng {

// The size a back end lays a text block out at (Renderer::MeasureText).
using TextMeasure = std::function<Vec2(const DrawText&)>;

// Window pixels an image may touch: its rectangle turned about its pivot, a pixel of filtering
// and rounding around it. Empty when it draws nothing.
PixelRect ImageBounds(const DrawImage& img);
// The same for text: its box and its laid-out block (which may stick out of the box).
PixelRect TextBounds(const DrawText& text, const TextMeasure& measure);

struct Damage {
  bool full = false;             // draw everything
  std::vector<PixelRect> rects;  // otherwise only these (none: the picture is the same)
  bool None() const { return !full && rects.empty(); }
};

// The damage from `before` (on screen) to `after`. A change of size or clear colour, or damage
// over most of the window, is full. At most kMaxRects rectangles, merged where that wastes little.
Damage FindDamage(const DrawList& before, const DrawList& after, const TextMeasure& measure);
constexpr size_t kMaxDamageRects = 8;

}  // namespace eng

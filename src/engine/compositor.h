// Layout, drawing order and hit-test order of the node tree: the canvas scales the portrait
// design area to the window, every node gets its window rectangle, and the visible tree
// becomes a flat draw list plus the pointer targets in the same final order.
#pragma once

#include <vector>

#include "engine/node.h"
#include "engine/render.h"

namespace eng {

struct CanvasScaling {
  RectF area;       // the design area in window pixels
  float scale = 1;  // window pixels per design unit
  float designHeight = 1920;
};

// A node that takes the pointer, with the clip it is seen through.
struct HitTarget {
  Node* node = nullptr;
  RectF rect;
  RectF clip;
  bool clipped = false;
  bool Contains(Vec2 p) const { return rect.Contains(p.x, p.y) && (!clipped || clip.Contains(p.x, p.y)); }
};

// A label as it is drawn: its node, the text command and the clip it is seen through.
struct PlacedText {
  const Node* node = nullptr;
  DrawText text;
  RectF clip;
  bool clipped = false;
  bool scrolled = false;  // the clip is a scroll view's, which hides what is scrolled away
};

class Compositor {
 public:
  static constexpr float kDesignWidth = 1080, kMinDesignHeight = 1920, kMaxDesignHeight = 2160;

  // Matches the width; a window relatively wider than 1080:1920 fits the height instead, and
  // a taller one than 1080:2160 is centred with bands above and below.
  static CanvasScaling Scaling(Vec2 window);
  // Computes every node's window rectangle (inactive ones too, so taps can find them).
  static void Layout(World& world, Vec2 window);
  // The draw list and the hit targets in final order (the last hit target is the topmost):
  // layers by (camera depth, sorting order), then hierarchy order.
  static void Compose(const World& world, Vec2 window, DrawList* draw, std::vector<HitTarget>* hits);
  // Every label that Compose would draw, in hierarchy order (after Layout).
  static std::vector<PlacedText> Texts(const World& world);
  // The keyboard-focus ring around rect (window pixels), on top of everything, cut to clip.
  static void AppendFocusRing(DrawList& draw, const RectF& rect, const RectF* clip);
};

}  // namespace eng

// The fit of every label, measured by the drawing back end.
#include "engine/text_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/components.h"
#include "engine/compositor.h"

namespace eng {
namespace {

// Half a pixel of rounding either way is no fault.
constexpr float kSlack = 0.5f;

std::string Px(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  return buf;
}

// The words of a text, for the widest one: where a label wraps, only a word wider than its box
// is cut.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words(1);
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\t') {
      if (!words.back().empty()) words.emplace_back();
    } else {
      words.back() += c;
    }
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

// The nearest node, from the label up, that draws a picture the label sits on.
const Node* Backing(const Node* label, const RectF& box) {
  float cx = box.x + box.w / 2, cy = box.y + box.h / 2;
  for (const Node* n = label; n; n = n->Parent()) {
    const Image* img = n->Get<Image>();
    if (!img || !img->Enabled() || img->color.a == 0) continue;
    if (const Mask* mask = n->Get<Mask>(); mask && mask->Enabled() && !mask->showMaskGraphic) continue;
    const RectF& r = n->ScreenRect();
    if (r.w > 0 && r.h > 0 && r.Contains(cx, cy)) return n;
  }
  return nullptr;
}

const Node* ButtonOf(const Node* label) {
  for (const Node* n = label; n; n = n->Parent())
    if (const Button* b = n->Get<Button>(); b && b->Enabled()) return n;
  return nullptr;
}

}  // namespace

std::vector<TextFault> CheckTextFit(const World& world, Vec2 window, Renderer& measure) {
  std::vector<TextFault> faults;
  for (const PlacedText& p : Compositor::Texts(world)) {
    const DrawText& d = p.text;
    if (std::fabs(d.rotationDeg) > 1e-3f) continue;  // turning labels are an animation's moment
    auto fault = [&](const std::string& what) { faults.push_back({p.node, d.text, what}); };
    const RectF& box = d.rect;
    Vec2 size = measure.MeasureText(d);
    DrawText probe = d;
    probe.wrap = false;
    probe.text = "Ag";
    float lineH = std::max(1.0f, measure.MeasureText(probe).y);
    int lines = std::max(1, static_cast<int>(std::lround(size.y / lineH)));
    int written = 1 + static_cast<int>(std::count(d.text.begin(), d.text.end(), '\n'));
    // The letters' height: every line's skip but the last, which only needs the text's size.
    float inkH = (lines - 1) * lineH + d.size;
    // Where the block is drawn, as the back end places it in the box.
    float x = d.halign == HAlign::Left     ? box.x
              : d.halign == HAlign::Center ? box.x + (box.w - size.x) / 2
                                           : box.x + box.w - size.x;
    float y = d.valign == VAlign::Top      ? box.y
              : d.valign == VAlign::Middle ? box.y + (box.h - size.y) / 2
                                           : box.y + box.h - size.y;
    // The letters reach the block's ends: descenders its bottom, accents its top.
    RectF ink{x, y, size.x, size.y};

    float widest = size.x;
    if (d.wrap)
      for (const std::string& w : Words(d.text)) {
        probe.text = w;
        widest = std::max(widest, measure.MeasureText(probe).x);
      }
    if (widest > box.w + kSlack)
      fault((d.wrap ? "has a word wider than its box (" : "is wider than its box (") + Px(widest) + " > " +
            Px(box.w) + " px)");
    if (inkH > box.h + kSlack) fault("is taller than its box (" + Px(inkH) + " > " + Px(box.h) + " px)");
    const Node* button = ButtonOf(p.node);
    if (button && lines > written)
      fault("wraps onto " + std::to_string(lines) + " lines in its button " + button->Path());
    if (const Node* back = Backing(p.node, box)) {
      const RectF& b = back->ScreenRect();
      float room = kTextSideRoom * d.size;
      float left = ink.x - b.x, right = b.x + b.w - (ink.x + ink.w);
      if (std::min(left, right) < room - kSlack)
        fault("comes within " + Px(std::max(0.0f, std::min(left, right))) + " px of the side of " +
              back->Path() + " (at least " + Px(room) + ")");
      // Rows of a list scroll past the panel around the list.
      if (!p.scrolled && (ink.y < b.y - kSlack || ink.y + ink.h > b.y + b.h + kSlack))
        fault("runs over the top or bottom of " + back->Path());
    }
    if (p.clipped) {
      const RectF& c = p.clip;
      bool side = ink.x < c.x - kSlack || ink.x + ink.w > c.x + c.w + kSlack;
      bool ends = ink.y < c.y - kSlack || ink.y + ink.h > c.y + c.h + kSlack;
      // A list scrolls its rows out of view on purpose; only their sides must fit.
      if (side || (ends && !p.scrolled)) fault("is cut by the clip around it");
    }
    bool offSide = ink.x < -kSlack || ink.x + ink.w > window.x + kSlack;
    bool offEnds = ink.y < -kSlack || ink.y + ink.h > window.y + kSlack;
    if (offSide || (offEnds && !p.scrolled)) fault("runs off the window");
  }
  return faults;
}

}  // namespace eng

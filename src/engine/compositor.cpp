// Canvas scaling, rectangle layout and the ordered draw and hit lists.
#include "engine/compositor.h"

#include <algorithm>

#include "engine/components.h"
#include "engine/resources.h"

namespace eng {
namespace {

RectF Intersect(const RectF& a, const RectF& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Color Multiply(Color c, Color tint, float alpha) {
  auto mul = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); };
  Color out{mul(c.r, tint.r), mul(c.g, tint.g), mul(c.b, tint.b), mul(c.a, tint.a)};
  out.a = static_cast<uint8_t>(std::clamp(out.a * alpha, 0.0f, 255.0f) + 0.5f);
  return out;
}

struct Layer {
  float depth = 0;
  int order = 0;
  std::vector<DrawCommand> commands;
  std::vector<HitTarget> hits;
};

struct State {
  float alpha = 1;
  bool blocks = true;
  bool clipped = false;
  bool scrolled = false;
  RectF clip;
  float rotation = 0;
  float depth = 0;
};

template <typename T>
T* Find(const Node& node, uint32_t bit) {
  return node.MayHave(bit) ? node.Get<T>() : nullptr;
}

}  // namespace

// Walks the visible tree once, filling one layer per canvas that sorts on its own.
class Composer {
 public:
  explicit Composer(bool wantDraw) : wantDraw_(wantDraw) {}

  void Visit(const Node& node, State st, size_t layer) {
    if (!node.ActiveInHierarchy()) return;
    const RectF& r = node.ScreenRect();
    Vec2 unit = node.UnitScale();
    st.rotation -= node.rect.rotation.z;  // node rotation is counter-clockwise, drawing clockwise

    bool layerClip = false;  // this node's layer opened inside a clip
    if (auto* canvas = Find<Canvas>(node, kKindCanvas);
        canvas && canvas->Enabled() && (canvas->overrideSorting || !node.Parent())) {
      if (canvas->camera) st.depth = canvas->camera->depth;
      layers_.push_back({st.depth, canvas->sortingOrder, {}, {}});
      layer = layers_.size() - 1;
      if (st.clipped) {
        Push(layer, st.clip);
        layerClip = true;
      }
    }
    if (auto* group = Find<CanvasGroup>(node, kKindCanvasGroup); group && group->Enabled()) {
      st.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
      if (!group->blocksRaycasts) st.blocks = false;
    }
    if (auto* cam = Find<Camera>(node, kKindCamera);
        cam && cam->Enabled() && (!firstCamera_ || cam->depth < firstCamera_->depth))
      firstCamera_ = cam;
    bool target = false;  // the node takes the pointer (once, whatever draws it)
    auto* mask = Find<Mask>(node, kKindMask);
    auto* scroll = Find<ScrollView>(node, kKindScrollView);
    if (auto* img = Find<Image>(node, kKindImage); img && img->Enabled()) {
      if (wantDraw_ && img->sprite != img->checkedSprite_) {
        img->checkedSprite_ = img->sprite;
        if (!img->sprite.empty()) Resources::LoadSprite(img->sprite);
      }
      if (wantDraw_ && !(mask && mask->Enabled() && !mask->showMaskGraphic)) {
        DrawImage d;
        d.sprite = img->sprite;
        d.rect = r;
        d.rotationDeg = st.rotation;
        d.pivot = node.rect.pivot;
        Color tint;
        if (auto* button = Find<Button>(node, kKindButton); button && button->Enabled())
          tint = button->Tint();
        d.color = Multiply(img->color, tint, st.alpha);
        if (img->type == Image::Type::Sliced) {
          std::copy(img->border, img->border + 4, d.slice);
          d.sliceScale = unit.y;
        }
        if (img->type == Image::Type::Filled) {
          d.fill = img->fillMethod;
          d.fillAmount = std::clamp(img->fillAmount, 0.0f, 1.0f);
          d.fillOrigin = img->fillOrigin;
          d.fillClockwise = img->fillClockwise;
        }
        d.cornerRadius = img->cornerRadius * unit.x;
        layers_[layer].commands.emplace_back(std::move(d));
      }
      target |= img->raycastTarget;
    }
    if (auto* text = Find<Text>(node, kKindText); text && text->Enabled()) {
      if (wantDraw_)
        AddText(layer, node, st, text->text, text->font, text->size, text->color, text->halign, text->valign,
                text->wrap);
      target |= text->raycastTarget;
    }
    if (auto* field = Find<InputField>(node, kKindInputField); field && field->Enabled()) {
      bool empty = field->text.empty();
      if (wantDraw_)
        AddText(layer, node, st, empty ? field->placeholder : field->text + (field->Focused() ? "|" : ""),
                field->font, field->size, empty ? field->placeholderColor : field->color, HAlign::Left,
                VAlign::Middle, false);
      target = true;
    }
    if (target) Hit(layer, node, st);
    bool clips = (mask && mask->Enabled()) || (scroll && scroll->Enabled());
    if (clips) {
      st.clip = st.clipped ? Intersect(st.clip, r) : r;
      st.clipped = true;
      st.scrolled = st.scrolled || (scroll && scroll->Enabled());
      Push(layer, r);
    }
    for (size_t i = 0; i < node.ChildCount(); ++i) Visit(*node.Child(i), st, layer);
    if (clips && wantDraw_) layers_[layer].commands.emplace_back(PopClip{});
    if (layerClip && wantDraw_) layers_[layer].commands.emplace_back(PopClip{});
  }

  std::vector<Layer> layers_;
  const Camera* firstCamera_ = nullptr;        // the camera drawn first (lowest depth) clears the frame
  std::vector<PlacedText>* placed_ = nullptr;  // also collects every label drawn

 private:
  void Push(size_t layer, const RectF& r) {
    if (wantDraw_) layers_[layer].commands.emplace_back(PushClip{r});
  }
  void Hit(size_t layer, const Node& node, const State& st) {
    if (!st.blocks) return;
    layers_[layer].hits.push_back({const_cast<Node*>(&node), node.ScreenRect(), st.clip, st.clipped});
  }
  void AddText(size_t layer, const Node& node, const State& st, const std::string& s, const std::string& font,
               float size, Color color, HAlign h, VAlign v, bool wrap) {
    if (s.empty()) return;
    DrawText d;
    d.text = s;
    d.font = font;
    d.size = size * node.UnitScale().y;
    d.color = Multiply(color, Color{}, st.alpha);
    d.rect = node.ScreenRect();
    d.halign = h;
    d.valign = v;
    d.wrap = wrap;
    d.rotationDeg = st.rotation;
    d.pivot = node.rect.pivot;
    if (placed_) placed_->push_back({&node, d, st.clip, st.clipped, st.scrolled});
    layers_[layer].commands.emplace_back(std::move(d));
  }
  bool wantDraw_;
};

namespace {

void LayoutNode(Node& node, const RectF& parent, Vec2 parentUnit, RectF& out, Vec2& unitOut) {
  const RectData& d = node.rect;
  float pw = parentUnit.x != 0 ? parent.w / parentUnit.x : 0;
  float ph = parentUnit.y != 0 ? parent.h / parentUnit.y : 0;
  float ax0 = d.anchorMin.x * pw, ax1 = d.anchorMax.x * pw;
  float ay0 = d.anchorMin.y * ph, ay1 = d.anchorMax.y * ph;
  float w = ax1 - ax0 + d.sizeDelta.x, h = ay1 - ay0 + d.sizeDelta.y;
  float px = ax0 + (ax1 - ax0) * d.pivot.x + d.anchoredPosition.x;
  float py = ay0 + (ay1 - ay0) * d.pivot.y + d.anchoredPosition.y;
  float wx = parent.x + px * parentUnit.x, wy = parent.y + parent.h - py * parentUnit.y;
  unitOut = {parentUnit.x * d.scale.x, parentUnit.y * d.scale.y};
  float rw = w * unitOut.x, rh = h * unitOut.y;
  out = {wx - d.pivot.x * rw, wy - (1 - d.pivot.y) * rh, rw, rh};
  if (out.w < 0) out.x += out.w, out.w = -out.w;
  if (out.h < 0) out.y += out.h, out.h = -out.h;
}

}  // namespace

CanvasScaling Compositor::Scaling(Vec2 window) {
  CanvasScaling s;
  if (window.x <= 0 || window.y <= 0) return s;
  if (window.x * kMinDesignHeight > window.y * kDesignWidth) {
    s.scale = window.y / kMinDesignHeight;
    s.designHeight = kMinDesignHeight;
  } else {
    s.scale = window.x / kDesignWidth;
    s.designHeight = std::min(window.y / s.scale, kMaxDesignHeight);
  }
  float w = kDesignWidth * s.scale, h = s.designHeight * s.scale;
  s.area = {(window.x - w) / 2, (window.y - h) / 2, w, h};
  return s;
}

void Compositor::Layout(World& world, Vec2 window) {
  CanvasScaling s = Scaling(window);
  // Plain recursion: this runs at least once a frame over the whole tree, inactive nodes too.
  struct Walk {
    static void Visit(Node& n) {
      for (size_t i = 0; i < n.ChildCount(); ++i) {
        Node& c = *n.Child(i);
        c.parentUnitScale_ = n.unitScale_;
        LayoutNode(c, n.screenRect_, n.unitScale_, c.screenRect_, c.unitScale_);
        Visit(c);
      }
    }
  };
  for (size_t i = 0; i < world.RootCount(); ++i) {
    Node& root = *world.Root(i);
    root.parentUnitScale_ = {s.scale, s.scale};
    if (auto* canvas = root.Get<Canvas>()) {
      if (canvas->scale == Canvas::Scale::MatchWidth && window.x > 0) {
        float k = window.x / kDesignWidth;
        root.screenRect_ = {0, 0, window.x, window.y};
        root.unitScale_ = {k, k};
      } else {
        root.screenRect_ = s.area;  // the design area itself
        root.unitScale_ = {s.scale, s.scale};
      }
    } else {
      LayoutNode(root, s.area, {s.scale, s.scale}, root.screenRect_, root.unitScale_);
    }
    Walk::Visit(root);
  }
}

void Compositor::Compose(const World& world, Vec2 window, DrawList* draw, std::vector<HitTarget>* hits) {
  Composer c(draw != nullptr);
  for (size_t i = 0; i < world.RootCount(); ++i) {
    const Node& root = *world.Root(i);
    // Roots without a canvas draw in a default layer of order 0.
    c.layers_.push_back({});
    c.Visit(root, State{}, c.layers_.size() - 1);
  }
  std::vector<size_t> order(c.layers_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const Layer &la = c.layers_[a], &lb = c.layers_[b];
    return la.depth != lb.depth ? la.depth < lb.depth : la.order < lb.order;
  });
  if (draw) {
    draw->width = static_cast<int>(window.x);
    draw->height = static_cast<int>(window.y);
    draw->commands.clear();
    draw->clear = c.firstCamera_ ? c.firstCamera_->background : Color{0, 0, 0, 255};
  }
  if (hits) hits->clear();
  for (size_t i : order) {
    Layer& l = c.layers_[i];
    if (draw)
      for (auto& cmd : l.commands) draw->commands.push_back(std::move(cmd));
    if (hits) hits->insert(hits->end(), l.hits.begin(), l.hits.end());
  }
}

std::vector<PlacedText> Compositor::Texts(const World& world) {
  std::vector<PlacedText> placed;
  Composer c(true);
  c.placed_ = &placed;
  for (size_t i = 0; i < world.RootCount(); ++i) {
    c.layers_.push_back({});
    c.Visit(*world.Root(i), State{}, c.layers_.size() - 1);
  }
  return placed;
}

void Compositor::AppendFocusRing(DrawList& draw, const RectF& r, const RectF* clip) {
  float t = std::clamp(std::min(r.w, r.h) * 0.05f, 3.0f, 7.0f);
  if (clip) draw.commands.emplace_back(PushClip{*clip});
  // A dark outline under a bright ring, so it shows on light and dark screens alike.
  auto ring = [&](float out, float width, Color color) {
    RectF o{r.x - out, r.y - out, r.w + 2 * out, r.h + 2 * out};
    RectF bars[4] = {{o.x, o.y, o.w, width},
                     {o.x, o.y + o.h - width, o.w, width},
                     {o.x, o.y + width, width, o.h - 2 * width},
                     {o.x + o.w - width, o.y + width, width, o.h - 2 * width}};
    for (const RectF& b : bars) {
      DrawImage d;
      d.rect = b;
      d.color = color;
      draw.commands.emplace_back(std::move(d));
    }
  };
  ring(2 * t + 1, t + 2, Color{40, 20, 70, 200});
  ring(2 * t, t, Color{255, 206, 64, 255});
  if (clip) draw.commands.emplace_back(PopClip{});
}

}  // namespace eng

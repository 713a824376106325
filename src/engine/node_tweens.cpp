// Node and component tweens over the generic getter/setter tweens.
#include "engine/node_tweens.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log.h"

namespace eng {
namespace {

uint8_t AlphaByte(float a) {
  return static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
}

TweenRef Targeted(TweenRef t, Node& node) {
  t.SetTarget(&node);
  return t;
}

}  // namespace

TweenRef DoMove(TweenManager& tweens, Node& node, Vec2 end, float duration) {
  Node* n = &node;
  return Targeted(tweens.To([n] { return n->rect.anchoredPosition; },
                            [n](Vec2 v) { n->rect.anchoredPosition = v; }, end, duration),
                  node);
}

TweenRef DoMoveX(TweenManager& tweens, Node& node, float end, float duration) {
  Node* n = &node;
  return Targeted(tweens.To([n] { return n->rect.anchoredPosition.x; },
                            [n](float v) { n->rect.anchoredPosition.x = v; }, end, duration),
                  node);
}

TweenRef DoMoveY(TweenManager& tweens, Node& node, float end, float duration) {
  Node* n = &node;
  return Targeted(tweens.To([n] { return n->rect.anchoredPosition.y; },
                            [n](float v) { n->rect.anchoredPosition.y = v; }, end, duration),
                  node);
}

// The node's x and y scale as one value (z stays as it is).
static auto ScaleGetter(Node* n) {
  return [n] { return Vec2{n->rect.scale.x, n->rect.scale.y}; };
}
static auto ScaleSetter(Node* n) {
  return [n](Vec2 v) {
    n->rect.scale.x = v.x;
    n->rect.scale.y = v.y;
  };
}

TweenRef DoScale(TweenManager& tweens, Node& node, Vec2 end, float duration) {
  Node* n = &node;
  return Targeted(tweens.To(ScaleGetter(n), ScaleSetter(n), end, duration), node);
}

TweenRef DoScale(TweenManager& tweens, Node& node, float end, float duration) {
  return DoScale(tweens, node, Vec2{end, end}, duration);
}

TweenRef DoRotate(TweenManager& tweens, Node& node, float endDegrees, float duration) {
  Node* n = &node;
  return Targeted(tweens.To([n] { return n->rect.rotation.z; }, [n](float v) { n->rect.rotation.z = v; },
                            endDegrees, duration),
                  node);
}

// The colour a fade or colour tween drives: the node's image, else its text; nullptr for neither.
static Color* ColorOf(Node& node) {
  if (auto* img = node.Get<Image>()) return &img->color;
  if (auto* txt = node.Get<Text>()) return &txt->color;
  return nullptr;
}

TweenRef DoFade(TweenManager& tweens, Node& node, float endAlpha, float duration) {
  if (auto* g = node.Get<CanvasGroup>())
    return Targeted(tweens.To([g] { return g->alpha; },
                              [g](float a) { g->alpha = std::clamp(a, 0.0f, 1.0f); }, endAlpha, duration),
                    node);
  Color* color = ColorOf(node);
  if (!color) {
    Log::Warning("Fade on a node without CanvasGroup, Image or Text: " + node.Name());
    return TweenRef();
  }
  return Targeted(tweens.To([color] { return color->a / 255.0f; },
                            [color](float a) { color->a = AlphaByte(a); }, endAlpha, duration),
                  node);
}

TweenRef DoColor(TweenManager& tweens, Node& node, Color end, float duration) {
  Color* color = ColorOf(node);
  if (!color) {
    Log::Warning("Colour tween on a node without Image or Text: " + node.Name());
    return TweenRef();
  }
  return Targeted(tweens.To([color] { return *color; }, [color](Color c) { *color = c; }, end, duration),
                  node);
}

TweenRef DoFillAmount(TweenManager& tweens, Node& node, float end, float duration) {
  auto* img = node.Get<Image>();
  if (!img) {
    Log::Warning("Fill tween on a node without Image: " + node.Name());
    return TweenRef();
  }
  return Targeted(tweens.To([img] { return img->fillAmount; },
                            [img](float v) { img->fillAmount = std::clamp(v, 0.0f, 1.0f); }, end, duration),
                  node);
}

TweenRef DoPunchScale(TweenManager& tweens, Node& node, Vec2 punch, float duration, int vibrato,
                      float elasticity) {
  Node* n = &node;
  return Targeted(tweens.Punch(ScaleGetter(n), ScaleSetter(n), punch, duration, vibrato, elasticity), node);
}

TweenRef DoPunchPosition(TweenManager& tweens, Node& node, Vec2 punch, float duration, int vibrato,
                         float elasticity) {
  Node* n = &node;
  return Targeted(
      tweens.Punch([n] { return n->rect.anchoredPosition; }, [n](Vec2 v) { n->rect.anchoredPosition = v; },
                   punch, duration, vibrato, elasticity),
      node);
}

}  // namespace eng

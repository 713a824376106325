// Tweens of node and component properties: thin wrappers that bind getters and setters and set
// the node as the tween's target, so killing a node's tweens is TweenManager::Kill(&node).
#pragma once

#include "engine/components.h"
#include "engine/node.h"
#include "engine/tween.h"

namespace eng {

// The anchored position.
TweenRef DoMove(TweenManager& tweens, Node& node, Vec2 end, float duration);
TweenRef DoMoveX(TweenManager& tweens, Node& node, float end, float duration);
TweenRef DoMoveY(TweenManager& tweens, Node& node, float end, float duration);
// Scale x and y (z is left alone).
TweenRef DoScale(TweenManager& tweens, Node& node, Vec2 end, float duration);
TweenRef DoScale(TweenManager& tweens, Node& node, float end, float duration);
// Rotation about z in degrees.
TweenRef DoRotate(TweenManager& tweens, Node& node, float endDegrees, float duration);
// Opacity: the node's CanvasGroup when it has one, else its Image's or Text's colour alpha
// (0..1). A node with none of these gets an empty reference and a warning.
TweenRef DoFade(TweenManager& tweens, Node& node, float endAlpha, float duration);
// The colour of the node's Image, else of its Text.
TweenRef DoColor(TweenManager& tweens, Node& node, Color end, float duration);
// The fill amount of the node's Image.
TweenRef DoFillAmount(TweenManager& tweens, Node& node, float end, float duration);
TweenRef DoPunchScale(TweenManager& tweens, Node& node, Vec2 punch, float duration, int vibrato = 10,
                      float elasticity = 1.0f);
TweenRef DoPunchPosition(TweenManager& tweens, Node& node, Vec2 punch, float duration, int vibrato = 10,
                         float elasticity = 1.0f);

}  // namespace eng

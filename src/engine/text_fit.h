// Whether every label on screen fits where it is drawn: inside its own box, on one line when it
// is a button's caption, clear of the edges of the button or panel it sits on, and inside its
// clip and the window. Measured by a drawing back end, so with real fonts it sees what a player
// sees.
#pragma once

#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/render.h"

namespace eng {

struct TextFault {
  const Node* node = nullptr;
  std::string text;
  std::string what;  // "wraps onto 2 lines in its button", ...
};

// The least room, as a share of the text's size, between a label's letters and the left and
// right edges of the button or panel it sits on.
inline constexpr float kTextSideRoom = 0.25f;

// Checks every label Compositor::Texts finds (call after Compositor::Layout for the window).
std::vector<TextFault> CheckTextFit(const World& world, Vec2 window, Renderer& measure);

}  // namespace eng

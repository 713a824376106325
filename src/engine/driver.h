// Drives an engine the way a player would, for the test harness and the script runner:
// fixed 1/60 s frames, taps sent as real pointer events at a node's rectangle, the back key.
#pragma once

#include <string>

#include "engine/engine.h"

namespace eng {

class Driver {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;

  explicit Driver(Engine& engine) : engine_(engine) {}
  Engine& GetEngine() { return engine_; }

  void Frames(int n);
  // Real seconds in whole fixed frames (rounded to the nearest frame).
  void Seconds(double seconds);

  struct TapResult {
    bool reached = false;  // the topmost target under the point was the node or inside it
    Node* hit = nullptr;   // what the pointer met
    std::string message;   // why it did not reach, for failure reports
  };
  // Sends pointer down, a frame, pointer up, a frame at the centre of the node's rectangle.
  // The events go out even when something else covers the node, so blocking can be tested.
  TapResult Tap(const std::string& path);
  TapResult TapAt(Vec2 point);
  void Back();
  // One key or window event (an arrow, Enter, Space, focus lost or gained) and a frame.
  void Key(InputEvent::Type type);
  // A letter or function key ("p", "f1"), with Control when ctrl is set, then one frame.
  void Press(const std::string& key, bool ctrl = false);
  void Type(const std::string& utf8);

  // The text a node shows (its label or input field); "" when none.
  static std::string TextOf(const Node* node);

 private:
  Engine& engine_;
};

}  // namespace eng

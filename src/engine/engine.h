// The engine object: owns the world of nodes and scenes, time, input routing and the link to
// the platform, and runs one frame at a time. The real-time loop belongs to the back end;
// tests and the script runner call Step with a fixed frame time.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/compositor.h"
#include "engine/event_system.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/tasks.h"
#include "engine/time.h"
#include "engine/tween.h"

namespace eng {

class Engine {
 public:
  explicit Engine(Platform& platform);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine being run (the most recently made one that still lives), for components
  // that need time, input or the world without being handed them.
  static Engine* Current();

  World& GetWorld() { return world_; }
  Time& GetTime() { return time_; }
  EventSystem& Input() { return events_; }
  Platform& GetPlatform() { return platform_; }
  // Tasks resume after the components' updates; end-of-frame waits after drawing. A node's
  // tasks (owner: the node or one of its components) stop when it is deactivated or destroyed.
  TaskScheduler& Tasks() { return tasks_; }
  // Tweens advance after the tasks; a destroyed node's tweens (target: the node) are killed.
  TweenManager& Tweens() { return tweens_; }

  // One frame: events, input routing, updates, late updates, drawing, end-of-frame work
  // (destruction, scene loads). False once the platform or a Quit event asked to stop.
  bool Step(double realDt);
  // Events to handle at the next Step after the platform's own (taps from tests and scripts).
  void Inject(const InputEvent& e) { injected_.push_back(e); }

  // Lays out the tree for the current window size now (taps aim at fresh rectangles).
  void Layout();
  // Nodes under a window point, topmost first, from a fresh layout.
  std::vector<Node*> RaycastAll(Vec2 p);
  const DrawList& LastDrawList() const { return drawn_; }
  // Drawing. A frame is drawn and presented only when its picture differs from the last one
  // presented (the draw lists compare equal otherwise), so a still screen costs no drawing
  // however its nodes are touched. RequestRedraw forces the next frame to be drawn anyway, for
  // a change the draw list cannot show (new pixels behind the same picture path).
  void RequestRedraw() { redrawRequested_ = true; }
  bool DrewLastFrame() const { return drewLastFrame_; }
  uint64_t FramesDrawn() const { return framesDrawn_; }
  // Real seconds the loop may sleep on events before the next Step is owed: 0 while anything
  // moves (the picture changed in this frame, input arrived, a tween runs, a task waits for a
  // frame or a predicate, a scene load or a redraw is pending); otherwise the time until the
  // next task is due, at most kLongestIdle so per-frame updates still get looked at.
  double IdleSeconds() const;
  static constexpr double kLongestIdle = 0.25;

  // A press and release at the node's centre through the pointer routing, as a player's tap,
  // when a tap there would reach it (nothing covers it); false otherwise. Keyboard shortcuts
  // press the on-screen button they stand for this way.
  bool TapIfReachable(Node* node);
  // A tap at the node's centre would reach it now.
  bool CanTap(Node* node);

  // Asks the loop to end after this frame (the game quitting on the back key).
  void Quit() { quit_ = true; }
  bool QuitRequested() const { return quit_; }

 private:
  void RefreshHits();
  // Enter or Space: a press and release at the focused element, through the pointer routing.
  void KeyboardTap();
  void SyntheticTap(Vec2 p);
  void StopTasksOf(Node& n);

  Platform& platform_;
  World world_;
  // Tasks are declared last of the three so they go first: a task's cleanup may still touch
  // tweens or nodes.
  TweenManager tweens_;
  TaskScheduler tasks_;
  Time time_;
  EventSystem events_;
  InputEvents injected_, frameEvents_;
  std::vector<HitTarget> hits_;
  DrawList drawList_, drawn_;  // the picture being composed, the last one presented
  bool redrawRequested_ = false, drewLastFrame_ = false, handledInput_ = false;
  uint64_t framesDrawn_ = 0;
  Engine* previous_ = nullptr;
  bool quit_ = false;
};

}  // namespace eng

// Tweens: values driven from a start to an end over time through getter/setter functions,
// with easing, delays, loops, punches, sequences and completion callbacks.
//
//   tweens.To([&] { return n.alpha; }, [&](float a) { n.alpha = a; }, 0.0f, 0.3f)
//       .SetEase(eng::Ease::OutQuad).SetTarget(&n).OnComplete([&] { n.SetActive(false); });
//
// Advancing time (TweenManager::Update) is separate from applying a value: every tween maps its
// own clock to t in 0..1, and the easing curves (Evaluate) are pure functions of t.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render.h"

namespace eng {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,
  InOutBack,
  OutElastic,
  OutBounce,
};
inline constexpr Ease kAllEases[] = {Ease::Linear,    Ease::InQuad,     Ease::OutQuad,    Ease::InOutQuad,
                                     Ease::InCubic,   Ease::OutCubic,   Ease::InOutCubic, Ease::InSine,
                                     Ease::OutSine,   Ease::InOutSine,  Ease::InBack,     Ease::OutBack,
                                     Ease::InOutBack, Ease::OutElastic, Ease::OutBounce};

// The eased progress at t (clamped to 0..1). 0 maps to 0 and 1 to 1; back and elastic curves
// overshoot in between.
float Evaluate(Ease ease, float t);

enum class LoopType { Restart, Yoyo };

// The damped oscillation of a punch at t in 0..1: 0 at both ends, at most 1 in size.
// vibrato is the number of half swings; elasticity scales the swings back past the start.
float PunchWave(float t, int vibrato, float elasticity);

namespace detail {
class TweenBase;
class SequenceTween;
}  // namespace detail

class TweenManager;

// Refers to a tween the manager owns; empty or expired references ignore every call.
class TweenRef {
 public:
  TweenRef() = default;
  explicit operator bool() const { return !p_.expired(); }

  TweenRef& SetEase(Ease ease);
  TweenRef& SetDelay(float seconds);
  // count -1 loops forever; a count of 0 or 1 plays once.
  TweenRef& SetLoops(int count, LoopType type = LoopType::Restart);
  TweenRef& OnComplete(std::function<void()> callback);
  TweenRef& SetTarget(const void* target);
  // Runs on real time, unaffected by the time scale.
  TweenRef& SetIgnoreTimeScale(bool ignore = true);

  // Playing or waiting for its delay (not finished, not killed).
  bool IsActive() const;
  // Stops the tween. With complete, it first jumps to its end value and fires its completion.
  void Kill(bool complete = false);
  // Length of one run without delay or loops.
  float Duration() const;

 protected:
  friend class TweenManager;
  friend class SequenceRef;
  explicit TweenRef(std::weak_ptr<detail::TweenBase> p) : p_(std::move(p)) {}
  std::weak_ptr<detail::TweenBase> p_;
};

// A tween made of other tweens placed on a time line. Tweens added to a sequence are taken
// away from the manager's own list: they play only as part of the sequence.
class SequenceRef : public TweenRef {
 public:
  SequenceRef() = default;
  // Places the tween at the current end of the sequence.
  SequenceRef& Append(const TweenRef& tween);
  // Places the tween at the start of the one added last.
  SequenceRef& Join(const TweenRef& tween);
  SequenceRef& Insert(float at, const TweenRef& tween);
  SequenceRef& AppendInterval(float seconds);
  SequenceRef& AppendCallback(std::function<void()> callback);
  SequenceRef& InsertCallback(float at, std::function<void()> callback);

 private:
  friend class TweenManager;
  explicit SequenceRef(std::weak_ptr<detail::TweenBase> p) : TweenRef(std::move(p)) {}
  detail::SequenceTween* Seq() const;
};

class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // The start value is read from the getter when the tween starts (after its delay).
  TweenRef To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
  TweenRef To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration);
  TweenRef To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
  // Swings around the start value by up to punch and comes back to it exactly.
  TweenRef Punch(std::function<float()> get, std::function<void(float)> set, float punch, float duration,
                 int vibrato = 10, float elasticity = 1.0f);
  TweenRef Punch(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 punch, float duration,
                 int vibrato = 10, float elasticity = 1.0f);
  SequenceRef Sequence();

  // Advances every tween by dt (or unscaledDt for those that ignore the time scale). Tweens made
  // during an update first advance in the next one.
  void Update(double dt, double unscaledDt);
  // Kills the tweens and sequences whose target is this; returns how many.
  int Kill(const void* target, bool complete = false);
  void KillAll(bool complete = false);
  size_t ActiveCount() const;

 private:
  friend class SequenceRef;
  // Clamps the duration to zero or more and keeps the tween until it ends or is killed.
  TweenRef Add(std::shared_ptr<detail::TweenBase> tween, float duration);
  // Kills (completing them first when asked) the tweens and sequences match accepts.
  int KillMatching(const std::function<bool(const detail::TweenBase&)>& match, bool complete);
  void Sweep();

  std::vector<std::shared_ptr<detail::TweenBase>> tweens_;
  int updating_ = 0;
};

}  // namespace eng

// Tween clocks (delay, loops, yoyo), value application, punches and sequence time lines.
#include "engine/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/log.h"

namespace eng {

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float pi = std::numbers::pi_v<float>;
  constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1.0f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InSine:
      return t >= 1 ? 1 : 1 - std::cos(t * pi / 2);
    case Ease::OutSine:
      return t >= 1 ? 1 : std::sin(t * pi / 2);
    case Ease::InOutSine:
      return t >= 1 ? 1 : -(std::cos(pi * t) - 1) / 2;
    case Ease::InBack:
      return t >= 1 ? 1 : c3 * t * t * t - c1 * t * t;
    case Ease::OutBack:
      return t <= 0 ? 0 : 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case Ease::InOutBack:
      if (t <= 0 || t >= 1) return t;
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::OutElastic: {
      if (t <= 0 || t >= 1) return t;
      constexpr float c4 = (2 * pi) / 3;
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
    }
    case Ease::OutBounce: {
      constexpr float n1 = 7.5625f, d1 = 2.75f;
      if (t < 1 / d1) return n1 * t * t;
      if (t < 2 / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
      }
      if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
      }
      t -= 2.625f / d1;
      return std::min(1.0f, n1 * t * t + 0.984375f);
    }
  }
  return t;
}

float PunchWave(float t, int vibrato, float elasticity) {
  t = std::clamp(t, 0.0f, 1.0f);
  if (t <= 0 || t >= 1) return 0;
  float s = std::sin(t * std::numbers::pi_v<float> * static_cast<float>(std::max(1, vibrato)));
  if (s < 0) s *= elasticity;
  return s * (1 - t);
}

namespace detail {

constexpr double kTimeEpsilon = 1e-6;

// The clock every tween shares: delay, then `loops` cycles of `duration`, each cycle played
// forwards or (yoyo, odd cycles) backwards. Subclasses say what a position in a cycle means.
class TweenBase {
 public:
  virtual ~TweenBase() = default;

  float delay = 0;
  float duration = 0;
  Ease ease = Ease::Linear;
  int loops = 1;  // -1: forever
  LoopType loopType = LoopType::Restart;
  bool ignoreTimeScale = false;
  const void* target = nullptr;
  std::function<void()> onComplete;

  bool killed = false;
  bool inSequence = false;

  bool Infinite() const { return loops < 0 && duration > 0; }
  int Cycles() const { return loops < 1 ? 1 : loops; }
  // Delay plus every cycle; infinity for endless loops.
  double Total() const {
    if (Infinite()) return std::numeric_limits<double>::infinity();
    return delay + static_cast<double>(std::max(0.0f, duration)) * Cycles();
  }
  bool Finished() const { return finished_; }
  bool Active() const { return !killed && !finished_; }

  // Moves the tween to position p (seconds since it began, delay included).
  void Goto(double p, bool fire) {
    // Negative: a sequence has not reached this tween yet.
    bool before = p < 0;
    // Frame times and float durations rarely sum exactly: 30 frames of 1/60 s end a 0.5 s tween.
    if (!before && !Infinite() && Total() - p < kTimeEpsilon) p = Total();
    p = std::clamp(p, 0.0, Total());
    position_ = p;
    if (before || p < delay) {
      // Moved back before its start (a rewinding sequence): show the start value again.
      if (started_) WalkTo(0, 0, false);
      completeFired_ = false;
      return;
    }
    if (!started_) {
      started_ = true;
      cycle_ = 0;
      OnStart();
    }
    int cycle;
    double local;
    Split(p - delay, cycle, local);
    WalkTo(cycle, local, fire);
    if (!Infinite() && p >= Total()) {
      if (!completeFired_) {
        completeFired_ = true;
        if (fire && onComplete) onComplete();
      }
    } else {
      completeFired_ = false;
    }
  }

  void Advance(double dt) {
    if (!Active()) return;
    Goto(position_ + std::max(0.0, dt), true);
    if (!Infinite() && position_ >= Total()) finished_ = true;
  }

  // Jumps to the end and fires the completion (once), then stops.
  void Complete() {
    if (!Active()) return;
    if (Infinite()) {
      if (!started_) {
        started_ = true;
        OnStart();
      }
      Seek(duration, true);
      if (onComplete) onComplete();
    } else {
      Goto(Total(), true);
    }
    finished_ = true;
  }

  double Position() const { return position_; }

 protected:
  virtual void OnStart() {}
  // Shows the state at `local` seconds into one forward run (0..duration).
  virtual void Seek(double local, bool fire) = 0;

 private:
  void Split(double e, int& cycle, double& local) const {
    if (duration <= 0) {
      cycle = 0;
      local = 0;
      return;
    }
    double k = std::floor(e / duration);
    if (!Infinite() && k >= Cycles()) {
      cycle = Cycles() - 1;
      local = duration;
      return;
    }
    cycle = static_cast<int>(std::min(k, 1e9));
    local = e - k * duration;
  }
  double Directed(int cycle, double local) const {
    if (duration <= 0) return 0;
    bool backwards = loopType == LoopType::Yoyo && (cycle % 2) == 1;
    return backwards ? duration - local : local;
  }
  // Crosses every cycle boundary on the way, so sequences see each one (their callbacks fire
  // once per cycle); far jumps in endless loops skip the middle.
  void WalkTo(int cycle, double local, bool fire) {
    constexpr int kMaxWalk = 1000;
    if (cycle - cycle_ > kMaxWalk) cycle_ = cycle - kMaxWalk;
    if (cycle_ - cycle > kMaxWalk) cycle_ = cycle + kMaxWalk;
    while (cycle_ < cycle) {
      Seek(Directed(cycle_, duration), fire);
      ++cycle_;
      Seek(Directed(cycle_, 0), false);
    }
    while (cycle_ > cycle) {
      Seek(Directed(cycle_, 0), false);
      --cycle_;
      Seek(Directed(cycle_, duration), false);
    }
    Seek(Directed(cycle, local), fire);
  }

  double position_ = 0;
  int cycle_ = 0;
  bool started_ = false;
  bool completeFired_ = false;
  bool finished_ = false;
};

template <class T>
T Lerp(const T& a, const T& b, float t);
template <>
float Lerp(const float& a, const float& b, float t) {
  return a + (b - a) * t;
}
template <>
Vec2 Lerp(const Vec2& a, const Vec2& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
template <>
Color Lerp(const Color& a, const Color& b, float t) {
  auto ch = [t](uint8_t x, uint8_t y) {
    float v = static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t;
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
  };
  return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

template <class T>
class ValueTween : public TweenBase {
 public:
  ValueTween(std::function<T()> get, std::function<void(T)> set, T end)
      : get_(std::move(get)), set_(std::move(set)), end_(end) {}

 protected:
  void OnStart() override {
    if (get_) start_ = get_();
  }
  void Seek(double local, bool) override {
    float t = duration > 0 ? static_cast<float>(local / duration) : 1.0f;
    if (set_) set_(Lerp(start_, end_, Evaluate(ease, t)));
  }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
  T start_{}, end_;
};

template <class T>
T Offset(const T& base, const T& punch, float s);
template <>
float Offset(const float& base, const float& punch, float s) {
  return base + punch * s;
}
template <>
Vec2 Offset(const Vec2& base, const Vec2& punch, float s) {
  return {base.x + punch.x * s, base.y + punch.y * s};
}

template <class T>
class PunchTween : public TweenBase {
 public:
  PunchTween(std::function<T()> get, std::function<void(T)> set, T punch, int vibrato, float elasticity)
      : get_(std::move(get)),
        set_(std::move(set)),
        punch_(punch),
        vibrato_(vibrato),
        elasticity_(elasticity) {}

 protected:
  void OnStart() override {
    if (get_) start_ = get_();
  }
  void Seek(double local, bool) override {
    float t = duration > 0 ? static_cast<float>(local / duration) : 1.0f;
    // At both ends the wave is exactly 0, so the value lands on its start.
    if (set_) set_(Offset(start_, punch_, PunchWave(t, vibrato_, elasticity_)));
  }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
  T start_{}, punch_;
  int vibrato_;
  float elasticity_;
};

// A callback placed on a sequence's time line: a zero-length tween whose completion is the call.
class CallbackTween : public TweenBase {
 protected:
  void Seek(double, bool) override {}
};

class SequenceTween : public TweenBase {
 public:
  struct Item {
    double at;
    std::shared_ptr<TweenBase> tween;
  };
  std::vector<Item> items;
  double cursor = 0;     // where Append places the next item
  double lastStart = 0;  // where Join places the next item

  void Place(double at, std::shared_ptr<TweenBase> t) {
    if (t->Infinite()) {
      Log::Warning("Tween with endless loops in a sequence plays once");
      t->loops = 1;
    }
    t->inSequence = true;
    at = std::max(0.0, at);
    double end = at + t->Total();
    items.push_back({at, std::move(t)});
    duration = static_cast<float>(std::max<double>(duration, end));
  }

 protected:
  void Seek(double local, bool fire) override {
    double prev = now_;
    bool forward = local >= prev;
    now_ = local;
    // Forwards in placement order, backwards in reverse, so overlapping tweens of one value
    // leave the right one on top.
    if (forward) {
      // Stop at every item end on the way, so completions fire in time order even when one
      // step crosses several of them.
      std::vector<double> stops;
      for (auto& it : items) {
        double end = it.at + it.tween->Total();
        if (end > prev && end < local) stops.push_back(end);
      }
      std::sort(stops.begin(), stops.end());
      stops.push_back(local);
      for (double at : stops)
        for (auto& it : items)
          if (!it.tween->killed) it.tween->Goto(at - it.at, fire);
    } else {
      for (auto i = items.rbegin(); i != items.rend(); ++i)
        if (!i->tween->killed) i->tween->Goto(local - i->at, false);
    }
  }

 private:
  double now_ = 0;
};

}  // namespace detail

// ---- references ----

TweenRef& TweenRef::SetEase(Ease ease) {
  if (auto p = p_.lock()) p->ease = ease;
  return *this;
}
TweenRef& TweenRef::SetDelay(float seconds) {
  if (auto p = p_.lock()) p->delay = std::max(0.0f, seconds);
  return *this;
}
TweenRef& TweenRef::SetLoops(int count, LoopType type) {
  if (auto p = p_.lock()) {
    p->loops = count < 0 ? -1 : std::max(1, count);
    p->loopType = type;
  }
  return *this;
}
TweenRef& TweenRef::OnComplete(std::function<void()> callback) {
  if (auto p = p_.lock()) p->onComplete = std::move(callback);
  return *this;
}
TweenRef& TweenRef::SetTarget(const void* target) {
  if (auto p = p_.lock()) p->target = target;
  return *this;
}
TweenRef& TweenRef::SetIgnoreTimeScale(bool ignore) {
  if (auto p = p_.lock()) p->ignoreTimeScale = ignore;
  return *this;
}
bool TweenRef::IsActive() const {
  auto p = p_.lock();
  return p && p->Active();
}
void TweenRef::Kill(bool complete) {
  auto p = p_.lock();
  if (!p || p->killed) return;
  if (complete) p->Complete();
  p->killed = true;
}
float TweenRef::Duration() const {
  auto p = p_.lock();
  return p ? p->duration : 0.0f;
}

detail::SequenceTween* SequenceRef::Seq() const {
  return static_cast<detail::SequenceTween*>(p_.lock().get());  // the manager keeps it alive
}

SequenceRef& SequenceRef::Insert(float at, const TweenRef& tween) {
  auto s = Seq();
  auto t = tween.p_.lock();
  if (!s || !t) return *this;
  if (t->inSequence || t.get() == s) {
    Log::Warning("Tween is already in a sequence");
    return *this;
  }
  s->lastStart = at;
  s->Place(at, std::move(t));
  return *this;
}
SequenceRef& SequenceRef::Append(const TweenRef& tween) {
  auto s = Seq();
  if (!s) return *this;
  double at = s->cursor;
  Insert(static_cast<float>(at), tween);
  s->cursor = std::max<double>(s->cursor, s->duration);
  return *this;
}
SequenceRef& SequenceRef::Join(const TweenRef& tween) {
  auto s = Seq();
  if (!s) return *this;
  Insert(static_cast<float>(s->lastStart), tween);
  s->cursor = std::max<double>(s->cursor, s->duration);
  return *this;
}
SequenceRef& SequenceRef::AppendInterval(float seconds) {
  if (auto s = Seq()) {
    s->cursor += std::max(0.0f, seconds);
    s->duration = static_cast<float>(std::max<double>(s->duration, s->cursor));
  }
  return *this;
}
SequenceRef& SequenceRef::InsertCallback(float at, std::function<void()> callback) {
  auto s = Seq();
  if (!s) return *this;
  auto c = std::make_shared<detail::CallbackTween>();
  c->onComplete = std::move(callback);
  s->Place(at, std::move(c));
  return *this;
}
SequenceRef& SequenceRef::AppendCallback(std::function<void()> callback) {
  auto s = Seq();
  if (!s) return *this;
  return InsertCallback(static_cast<float>(s->cursor), std::move(callback));
}

// ---- manager ----

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

TweenRef TweenManager::Add(std::shared_ptr<detail::TweenBase> tween, float duration) {
  tween->duration = std::max(0.0f, duration);
  std::weak_ptr<detail::TweenBase> w = tween;
  tweens_.push_back(std::move(tween));
  return TweenRef(std::move(w));
}

TweenRef TweenManager::To(std::function<float()> get, std::function<void(float)> set, float end,
                          float duration) {
  auto t = std::make_shared<detail::ValueTween<float>>(std::move(get), std::move(set), end);
  return Add(std::move(t), duration);
}
TweenRef TweenManager::To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end,
                          float duration) {
  auto t = std::make_shared<detail::ValueTween<Vec2>>(std::move(get), std::move(set), end);
  return Add(std::move(t), duration);
}
TweenRef TweenManager::To(std::function<Color()> get, std::function<void(Color)> set, Color end,
                          float duration) {
  auto t = std::make_shared<detail::ValueTween<Color>>(std::move(get), std::move(set), end);
  return Add(std::move(t), duration);
}
TweenRef TweenManager::Punch(std::function<float()> get, std::function<void(float)> set, float punch,
                             float duration, int vibrato, float elasticity) {
  auto t =
      std::make_shared<detail::PunchTween<float>>(std::move(get), std::move(set), punch, vibrato, elasticity);
  return Add(std::move(t), duration);
}
TweenRef TweenManager::Punch(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 punch,
                             float duration, int vibrato, float elasticity) {
  auto t =
      std::make_shared<detail::PunchTween<Vec2>>(std::move(get), std::move(set), punch, vibrato, elasticity);
  return Add(std::move(t), duration);
}
SequenceRef TweenManager::Sequence() {
  auto s = std::make_shared<detail::SequenceTween>();
  std::weak_ptr<detail::TweenBase> w = s;
  tweens_.push_back(std::move(s));
  return SequenceRef(std::move(w));
}

void TweenManager::Update(double dt, double unscaledDt) {
  ++updating_;
  // Only the tweens that existed when the update began; callbacks may add or kill tweens.
  size_t count = tweens_.size();
  for (size_t i = 0; i < count; ++i) {
    std::shared_ptr<detail::TweenBase> t = tweens_[i];
    if (t->inSequence || !t->Active()) continue;
    t->Advance(t->ignoreTimeScale ? unscaledDt : dt);
  }
  --updating_;
  Sweep();
}

int TweenManager::Kill(const void* target, bool complete) {
  if (!target) return 0;
  return KillMatching([target](const detail::TweenBase& t) { return t.target == target; }, complete);
}

void TweenManager::KillAll(bool complete) {
  KillMatching([](const detail::TweenBase&) { return true; }, complete);
}

int TweenManager::KillMatching(const std::function<bool(const detail::TweenBase&)>& match, bool complete) {
  int n = 0;
  ++updating_;  // completion callbacks may kill or add tweens while this walks the list
  size_t count = tweens_.size();
  for (size_t i = 0; i < count; ++i) {
    std::shared_ptr<detail::TweenBase> t = tweens_[i];
    if (t->inSequence || t->killed || !match(*t)) continue;
    if (complete) t->Complete();
    t->killed = true;
    ++n;
  }
  --updating_;
  Sweep();
  return n;
}

size_t TweenManager::ActiveCount() const {
  return std::count_if(tweens_.begin(), tweens_.end(),
                       [](const auto& t) { return !t->inSequence && t->Active(); });
}

void TweenManager::Sweep() {
  if (updating_) return;
  std::erase_if(tweens_, [](const auto& t) { return t->inSequence || !t->Active(); });
}

}  // namespace eng

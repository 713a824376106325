// One frame of the engine.
#include "engine/engine.h"

#include <algorithm>

#include "engine/damage.h"
#include "engine/prefs.h"
#include "engine/resources.h"

namespace eng {
namespace {
Engine*& CurrentEngine() {
  static Engine* current = nullptr;
  return current;
}
}  // namespace

Engine::Engine(Platform& platform) : platform_(platform) {
  previous_ = CurrentEngine();
  CurrentEngine() = this;
  Resources::SetRenderer(&platform_.GetRenderer());
  world_.onNodeDestroyed = [this](Node& n) {
    events_.Forget(n);
    StopTasksOf(n);
    tweens_.Kill(&n);
  };
  world_.onNodeDeactivated = [this](Node& n) { StopTasksOf(n); };
}

Engine::~Engine() {
  if (CurrentEngine() == this) CurrentEngine() = previous_;
  Resources::SetRenderer(previous_ ? &previous_->platform_.GetRenderer() : nullptr);
}

void Engine::StopTasksOf(Node& n) {
  tasks_.StopOwnedBy(&n);
  for (auto& c : n.Components()) tasks_.StopOwnedBy(c.get());
}

Engine* Engine::Current() {
  return CurrentEngine();
}

void Engine::Layout() {
  Compositor::Layout(world_, platform_.WindowSize());
}

void Engine::RefreshHits() {
  Layout();
  Compositor::Compose(world_, platform_.WindowSize(), nullptr, &hits_);
}

std::vector<Node*> Engine::RaycastAll(Vec2 p) {
  RefreshHits();
  return EventSystem::RaycastAll(p, hits_);
}

void Engine::KeyboardTap() {
  RefreshHits();
  Vec2 p;
  if (!events_.ActivationPoint(hits_, platform_.WindowSize(), p)) return;
  SyntheticTap(p);
}

bool Engine::CanTap(Node* node) {
  RefreshHits();
  Node* handler = EventSystem::HandlerOf(node);
  return handler && EventSystem::Reachable(handler, hits_);
}

bool Engine::TapIfReachable(Node* node) {
  if (!CanTap(node)) return false;
  const RectF& r = EventSystem::HandlerOf(node)->ScreenRect();
  SyntheticTap({r.x + r.w / 2, r.y + r.h / 2});
  return true;
}

void Engine::SyntheticTap(Vec2 p) {
  // The same pointer path as a tap: press and release at p.
  bool was = events_.synthetic_;
  events_.synthetic_ = true;
  for (auto type : {InputEvent::Type::PointerDown, InputEvent::Type::PointerUp}) {
    InputEvent e;
    e.type = type;
    e.x = p.x;
    e.y = p.y;
    RefreshHits();
    events_.Route(e, hits_, &platform_);
  }
  events_.synthetic_ = was;
}

bool Engine::Step(double realDt) {
  time_.Advance(realDt);
  frameEvents_.clear();
  if (!platform_.PollEvents(frameEvents_)) quit_ = true;
  frameEvents_.insert(frameEvents_.end(), injected_.begin(), injected_.end());
  injected_.clear();

  events_.BeginFrame();
  handledInput_ = !frameEvents_.empty();
  bool savePoint = false;
  for (const InputEvent& e : frameEvents_) {
    using T = InputEvent::Type;
    if (e.type == T::Quit) quit_ = true;
    // Where a phone app may be put away or ended: nothing saved may be left in flight.
    if (e.type == T::Quit || e.type == T::BackKey || e.type == T::FocusLost) savePoint = true;
    // Each pointer event aims at the tree as it is now: a click just before may have
    // opened a dialog.
    if (e.type == T::Activate || (e.type == T::KeyEnter && !events_.EditingText())) {
      KeyboardTap();
      continue;
    }
    if (e.type == T::PointerDown || e.type == T::PointerUp || e.type == T::PointerMove ||
        e.type == T::Wheel || e.type == T::NavigateUp || e.type == T::NavigateDown ||
        e.type == T::NavigateLeft || e.type == T::NavigateRight)
      RefreshHits();
    events_.Route(e, hits_, &platform_);
  }

  world_.Update(time_);
  tasks_.Update(time_);
  tweens_.Update(time_.DeltaTime(), time_.UnscaledDeltaTime());
  world_.LateUpdate(time_);

  Layout();
  if (events_.FocusVisible()) {
    Compositor::Compose(world_, platform_.WindowSize(), &drawList_, &hits_);
    Node* focused = events_.Focused();
    if (EventSystem::Reachable(focused, hits_)) {
      RectF clip;
      bool clipped = events_.FocusClip(clip);
      Compositor::AppendFocusRing(drawList_, focused->ScreenRect(), clipped ? &clip : nullptr);
    }
  } else {
    Compositor::Compose(world_, platform_.WindowSize(), &drawList_, nullptr);
  }
  bool redraw = redrawRequested_;
  redrawRequested_ = false;
  if (platform_.ConsumeRedraw()) redraw = true;
  drewLastFrame_ = false;
  if (redraw || framesDrawn_ == 0 || !(drawList_ == drawn_)) {
    // Only where the picture changed is drawn again, unless the shown picture was lost.
    Renderer& renderer = platform_.GetRenderer();
    Damage damage;
    damage.full = redraw || framesDrawn_ == 0;
    if (!damage.full)
      damage = FindDamage(drawn_, drawList_, [&](const DrawText& t) { return renderer.MeasureText(t); });
    if (damage.full)
      renderer.Render(drawList_);
    else if (!damage.rects.empty())
      renderer.RenderRegion(drawList_, damage.rects);
    drewLastFrame_ = !damage.None();
    framesDrawn_ += drewLastFrame_ ? 1 : 0;
    std::swap(drawn_, drawList_);  // the next frame composes into the old list's storage
  }
  platform_.GetAudio().Update(realDt);

  tasks_.EndOfFrame();
  // After this frame's reactions to the event, and before a scene change tears the old scene
  // down, the store's file holds everything saved so far.
  if (savePoint || quit_ || world_.SceneLoadPending()) PrefStore::Shared().FlushAndWait();
  PrefStore::Shared().DeliverLog();
  world_.ProcessPending();
  return !quit_;
}

double Engine::IdleSeconds() const {
  if (drewLastFrame_ || handledInput_ || redrawRequested_ || quit_ || world_.SceneLoadPending() ||
      tweens_.ActiveCount() > 0)
    return 0;
  return std::min(kLongestIdle, tasks_.SecondsUntilDue(time_));
}

}  // namespace eng

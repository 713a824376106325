// The task scheduler: per-frame resumption of waiting coroutines, cancellation and cleanup.
#include "engine/tasks.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/log.h"
#include "engine/time.h"

namespace eng {

namespace detail {

struct TaskEntry {
  uint64_t id = 0;
  const void* owner = nullptr;
  TaskScheduler* scheduler = nullptr;
  Task root;
  std::coroutine_handle<> current;  // the innermost coroutine, the one to resume
  WaitSpec wait;
  uint64_t waitFrame = 0;       // frame count when the wait began
  uint64_t waitEndOfFrame = 0;  // end-of-frame count when the wait began
  bool running = false;
  bool cancelled = false;
  bool done = false;
};

}  // namespace detail

namespace {
// Sums of frame times rarely hit a wait's length exactly; this keeps 10 x 0.1 s equal to 1 s.
constexpr double kTimeEpsilon = 1e-7;
}  // namespace

Task& Task::operator=(Task&& other) noexcept {
  if (this != &other) {
    Reset();
    h_ = other.h_;
    other.h_ = nullptr;
  }
  return *this;
}

void Task::Reset() {
  if (h_) {
    Handle h = h_;
    h_ = nullptr;
    h.destroy();
  }
}

std::coroutine_handle<> Task::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  if (p.continuation) {
    if (p.entry) p.entry->current = p.continuation;
    return p.continuation;
  }
  return std::noop_coroutine();
}

std::coroutine_handle<> Task::Awaiter::await_suspend(Handle parent) noexcept {
  promise_type& c = child.promise();
  c.entry = parent.promise().entry;
  c.continuation = parent;
  if (c.entry) c.entry->current = child;
  return child;
}

void Task::Awaiter::await_resume() {
  if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
}

void detail::Suspend(Task::Handle h, WaitSpec spec) {
  TaskEntry* e = h.promise().entry;
  if (!e) {
    // Only a scheduler resumes tasks, so this means a task was driven by hand.
    Log::Error("Task awaited outside a scheduler");
    return;
  }
  e->current = h;
  e->wait = std::move(spec);
  e->waitFrame = e->scheduler->frame_;
  e->waitEndOfFrame = e->scheduler->endOfFrame_;
}

TaskScheduler::~TaskScheduler() {
  destroying_ = true;
  // Destroying frames runs the routines' destructors, which may stop or start other tasks.
  while (!entries_.empty()) {
    std::vector<EntryPtr> all;
    all.swap(entries_);
    byId_.clear();
    for (auto& e : all) e->cancelled = true;
    for (auto& e : all) e->root = Task();
  }
}

TaskHandle TaskScheduler::Start(Task task, const void* owner) {
  if (!task || task.Done() || destroying_) return TaskHandle();
  auto e = std::make_shared<detail::TaskEntry>();
  e->id = nextId_++;
  e->owner = owner;
  e->scheduler = this;
  e->current = task.h_;
  task.h_.promise().entry = e.get();
  e->root = std::move(task);
  entries_.push_back(e);
  byId_.emplace(e->id, e);
  Resume(*e);
  Reap();
  return TaskHandle(e->id);
}

void TaskScheduler::Resume(detail::TaskEntry& e) {
  e.wait = detail::WaitSpec{};
  e.running = true;
  e.current.resume();
  e.running = false;
  if (e.root.Done()) {
    e.done = true;
    if (auto ex = e.root.h_.promise().exception) {
      try {
        std::rethrow_exception(ex);
      } catch (const std::exception& err) {
        Log::Error(std::string("Task failed: ") + err.what());
      } catch (...) {
        Log::Error("Task failed: unknown exception");
      }
    }
  }
}

void TaskScheduler::Stop(TaskHandle handle) {
  if (!handle) return;
  auto it = byId_.find(handle.id_);
  if (it == byId_.end()) return;
  it->second->cancelled = true;
  Reap();
}

void TaskScheduler::StopAll() {
  for (auto& e : entries_) e->cancelled = true;
  Reap();
}

void TaskScheduler::StopOwnedBy(const void* owner) {
  if (!owner) return;
  for (auto& e : entries_)
    if (e->owner == owner) e->cancelled = true;
  Reap();
}

bool TaskScheduler::IsRunning(TaskHandle handle) const {
  if (!handle) return false;
  auto it = byId_.find(handle.id_);
  return it != byId_.end() && !it->second->cancelled && !it->second->done;
}

size_t TaskScheduler::RunningCount() const {
  return std::count_if(entries_.begin(), entries_.end(),
                       [](const EntryPtr& e) { return !e->cancelled && !e->done; });
}

void TaskScheduler::Update(const Time& time) {
  ++frame_;
  // A snapshot: tasks started during this update wait for the next one.
  std::vector<EntryPtr> snapshot = entries_;
  for (auto& ep : snapshot) {
    detail::TaskEntry& e = *ep;
    if (e.cancelled || e.done || e.running || e.waitFrame >= frame_) continue;
    bool due = false;
    switch (e.wait.kind) {
      case detail::WaitKind::GameSeconds:
        e.wait.seconds -= time.DeltaTime();
        due = e.wait.seconds <= kTimeEpsilon;
        break;
      case detail::WaitKind::RealSeconds:
        e.wait.seconds -= time.UnscaledDeltaTime();
        due = e.wait.seconds <= kTimeEpsilon;
        break;
      case detail::WaitKind::Frame:
        due = true;
        break;
      case detail::WaitKind::Predicate:
        try {
          due = !e.wait.predicate || e.wait.predicate();
        } catch (const std::exception& err) {
          Log::Error(std::string("Task failed in its wait condition: ") + err.what());
          e.cancelled = true;
        } catch (...) {
          Log::Error("Task failed in its wait condition: unknown exception");
          e.cancelled = true;
        }
        break;
      case detail::WaitKind::EndOfFrame:
      case detail::WaitKind::None:
        break;
    }
    if (due && !e.cancelled) Resume(e);
  }
  Reap();
}

void TaskScheduler::EndOfFrame() {
  ++endOfFrame_;
  std::vector<EntryPtr> snapshot = entries_;
  for (auto& ep : snapshot) {
    detail::TaskEntry& e = *ep;
    if (e.cancelled || e.done || e.running) continue;
    if (e.wait.kind == detail::WaitKind::EndOfFrame && e.waitEndOfFrame < endOfFrame_) Resume(e);
  }
  Reap();
}

double TaskScheduler::SecondsUntilDue(const Time& time) const {
  double soonest = std::numeric_limits<double>::infinity();
  for (const auto& ep : entries_) {
    const detail::TaskEntry& e = *ep;
    if (e.cancelled || e.done) continue;
    double in = 0;
    switch (e.wait.kind) {
      case detail::WaitKind::GameSeconds:
        if (time.TimeScale() <= 0) continue;  // game time stands still
        in = std::max(0.0, e.wait.seconds - kTimeEpsilon) / time.TimeScale();
        break;
      case detail::WaitKind::RealSeconds:
        in = std::max(0.0, e.wait.seconds - kTimeEpsilon);
        break;
      default:
        return 0;
    }
    soonest = std::min(soonest, in);
  }
  return soonest;
}

void TaskScheduler::Reap() {
  if (reaping_ || destroying_) return;
  reaping_ = true;
  for (;;) {
    std::vector<EntryPtr> dead;
    auto keep = std::stable_partition(entries_.begin(), entries_.end(), [](const EntryPtr& e) {
      return e->running || !(e->cancelled || e->done);
    });
    dead.assign(std::make_move_iterator(keep), std::make_move_iterator(entries_.end()));
    entries_.erase(keep, entries_.end());
    if (dead.empty()) break;
    for (auto& e : dead) byId_.erase(e->id);
    // Frame destructors may stop other tasks; the loop picks those up.
    for (auto& e : dead) e->root = Task();
  }
  reaping_ = false;
}

}  // namespace eng

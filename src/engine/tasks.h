// Resumable tasks on C++20 coroutines: a routine waits game seconds, real seconds, a frame, the
// end of the frame or a predicate, and the scheduler resumes it from the frame loop.
//
//   eng::Task Blink(Node& n) {
//     for (;;) { n.SetActive(!n.Active()); co_await eng::WaitSeconds(0.5); }
//   }
//   auto handle = scheduler.Start(Blink(node), &node);
//
// A task may co_await another Task, which then runs to its end as part of the same task.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace eng {

class Time;
class TaskScheduler;

namespace detail {
struct TaskEntry;
enum class WaitKind : uint8_t { None, GameSeconds, RealSeconds, Frame, EndOfFrame, Predicate };
}  // namespace detail

// The coroutine type of a task. Lazy: nothing runs until a scheduler starts it.
class Task {
 public:
  struct promise_type {
    detail::TaskEntry* entry = nullptr;
    std::coroutine_handle<> continuation;  // the task that awaits this one, if any
    std::exception_ptr exception;

    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  Task(Task&& other) noexcept : h_(other.h_) { other.h_ = nullptr; }
  Task& operator=(Task&& other) noexcept;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  explicit operator bool() const { return static_cast<bool>(h_); }
  bool Done() const { return !h_ || h_.done(); }

  // Awaiting a task from inside another runs it to its end; its exception goes to the awaiter.
  struct Awaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume();
  };
  Awaiter operator co_await() && noexcept { return Awaiter{h_}; }

 private:
  friend class TaskScheduler;
  explicit Task(Handle h) : h_(h) {}
  void Reset();
  Handle h_;
};

namespace detail {
struct WaitSpec {
  WaitKind kind = WaitKind::None;
  double seconds = 0;
  std::function<bool()> predicate;
};
// Records what the suspended coroutine waits for in the task it belongs to.
void Suspend(Task::Handle h, WaitSpec spec);

template <WaitKind K>
struct BasicWait {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) { Suspend(h, WaitSpec{K, seconds, {}}); }
  void await_resume() const noexcept {}
  double seconds = 0;
};
}  // namespace detail

// Waits this many seconds of game time (scaled by the time scale). Zero or less still waits
// for the next frame.
struct WaitSeconds : detail::BasicWait<detail::WaitKind::GameSeconds> {
  explicit WaitSeconds(double s) { seconds = s; }
};
// Waits this many seconds of real time, whatever the time scale.
struct WaitRealSeconds : detail::BasicWait<detail::WaitKind::RealSeconds> {
  explicit WaitRealSeconds(double s) { seconds = s; }
};
// Waits for the end of the current frame (the scheduler's EndOfFrame call).
struct WaitEndOfFrame : detail::BasicWait<detail::WaitKind::EndOfFrame> {};
// Waits for the next frame's update.
struct NextFrame : detail::BasicWait<detail::WaitKind::Frame> {};
// Checks the predicate once per frame, from the next frame on; resumes when it holds.
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) {
    detail::Suspend(h, detail::WaitSpec{detail::WaitKind::Predicate, 0, predicate});
  }
  void await_resume() const noexcept {}
  std::function<bool()> predicate;
};

// Names a started task; empty means none. Only the scheduler that made it understands it.
class TaskHandle {
 public:
  TaskHandle() = default;
  explicit operator bool() const { return id_ != 0; }
  bool operator==(const TaskHandle&) const = default;

 private:
  friend class TaskScheduler;
  explicit TaskHandle(uint64_t id) : id_(id) {}
  uint64_t id_ = 0;
};

class TaskScheduler {
 public:
  TaskScheduler() = default;
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  // Runs the task's first step at once, inside this call; its first wait resolves no earlier
  // than the next Update. An empty task gives an empty handle.
  TaskHandle Start(Task task, const void* owner = nullptr);
  // Cancels the task: the rest of the routine never runs. Finished or empty handles do nothing.
  // A task that stops itself runs on to its next co_await and is destroyed there.
  void Stop(TaskHandle handle);
  void StopAll();
  void StopOwnedBy(const void* owner);
  bool IsRunning(TaskHandle handle) const;
  size_t RunningCount() const;

  // Resumes, in start order, every task whose time, frame or predicate wait is due.
  void Update(const Time& time);
  // Resumes the tasks waiting for the end of the frame.
  void EndOfFrame();
  // Real seconds until the first task is due, at the time scale of time: 0 when one waits for
  // a frame, the end of a frame or a predicate (checked every frame); infinity when none waits.
  // The frame loop may sleep this long without making any task late.
  double SecondsUntilDue(const Time& time) const;

 private:
  friend void detail::Suspend(Task::Handle, detail::WaitSpec);
  using EntryPtr = std::shared_ptr<detail::TaskEntry>;
  void Resume(detail::TaskEntry& e);
  void Reap();

  std::vector<EntryPtr> entries_;  // start order
  std::unordered_map<uint64_t, EntryPtr> byId_;
  uint64_t nextId_ = 1;
  uint64_t frame_ = 0;       // Update calls so far
  uint64_t endOfFrame_ = 0;  // EndOfFrame calls so far
  bool reaping_ = false;
  bool destroying_ = false;
};

}  // namespace eng

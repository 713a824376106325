// Base of plain objects that exist once per run, created on first use. Instance() may be
// called from any thread: check, lock, check again (the pointer is atomic, so the first check
// is race-free). Destory() drops the object so tests can start from a clean one; nothing in
// the game itself calls it.
#pragma once

#include <atomic>
#include <mutex>

namespace qm {

template <typename T>
class Singleton {
 public:
  static T& Instance() {
    T* p = Ptr().load(std::memory_order_acquire);
    if (p) return *p;
    std::lock_guard<std::mutex> guard(Lock());
    p = Ptr().load(std::memory_order_relaxed);
    if (!p) {
      p = new T();  // a throwing constructor leaves no instance; the guard still unlocks
      Ptr().store(p, std::memory_order_release);
    }
    return *p;
  }
  static bool HasInstance() { return Ptr().load(std::memory_order_acquire) != nullptr; }
  static void Destory() {
    std::lock_guard<std::mutex> guard(Lock());
    delete Ptr().exchange(nullptr, std::memory_order_acq_rel);
  }

 protected:
  Singleton() = default;

 private:
  static std::atomic<T*>& Ptr() {
    static std::atomic<T*> instance{nullptr};
    return instance;
  }
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
};

}  // namespace qm

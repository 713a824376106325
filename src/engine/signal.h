// A list of callbacks with removable ids; invoking works on a copy, so a callback may add or
// remove listeners (itself included) while it runs.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace eng {

template <typename... Args>
class Signal {
 public:
  using Fn = std::function<void(Args...)>;

  int Add(Fn fn) {
    int id = next_++;
    slots_.push_back({id, std::move(fn)});
    return id;
  }
  void Remove(int id) {
    for (auto it = slots_.begin(); it != slots_.end(); ++it)
      if (it->id == id) {
        slots_.erase(it);
        return;
      }
  }
  void Clear() { slots_.clear(); }
  size_t Count() const { return slots_.size(); }
  void Invoke(Args... args) const {
    auto copy = slots_;
    for (auto& slot : copy) slot.fn(args...);
  }

 private:
  struct Slot {
    int id;
    Fn fn;
  };
  std::vector<Slot> slots_;
  int next_ = 1;
};

}  // namespace eng

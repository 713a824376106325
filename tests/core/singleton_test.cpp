// Singleton<T>: one instance per run even under concurrent first use; Destory starts afresh.
#include "core/singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::atomic<int> constructed{0};

class Counter : public qm::Singleton<Counter> {
 public:
  Counter() { ++constructed; }
  int value = 0;
};

}  // namespace

TEST(Singleton, ConcurrentFirstUseCreatesExactlyOne) {
  Counter::Destory();
  constructed = 0;
  std::vector<std::thread> threads;
  std::vector<Counter*> seen(16);
  for (int i = 0; i < 16; ++i) threads.emplace_back([&seen, i] { seen[i] = &Counter::Instance(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(constructed.load(), 1);
  for (Counter* p : seen) EXPECT_EQ(p, seen[0]);
}

TEST(Singleton, DestoryGivesAFreshInstanceNextTime) {
  Counter::Instance().value = 7;
  Counter::Destory();
  EXPECT_FALSE(Counter::HasInstance());
  EXPECT_EQ(Counter::Instance().value, 0);
}

#include "platform/foundation/shared.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string>& destroyed() {
  static std::vector<std::string> names;
  return names;
}

std::atomic<int> madeFirst{0};

class First : public foundation::Object {
 public:
  First() { ++madeFirst; }
  ~First() override { destroyed().push_back("first"); }
};

class Second {
 public:
  ~Second() { destroyed().push_back("second"); }
};

class Third : public foundation::Object {
 public:
  explicit Third(int value) : value(value) {}
  ~Third() override { destroyed().push_back("third"); }
  int value;
};

class SharedInstances : public ::testing::Test {
 protected:
  void SetUp() override {
    foundation::resetShared();
    destroyed().clear();
    madeFirst = 0;
  }
  void TearDown() override { foundation::resetShared(); }
};

TEST_F(SharedInstances, MadeOnceEvenWhenThreadsRace) {
  std::vector<std::shared_ptr<First>> seen(8);
  std::vector<std::thread> threads;
  for (auto& slot : seen) {
    threads.emplace_back([&slot] { slot = foundation::Shared<First>::instance(); });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(madeFirst, 1);
  for (const auto& instance : seen) EXPECT_EQ(instance, seen.front());
}

TEST_F(SharedInstances, ResetDestroysNewestFirstAndStartsOver) {
  const auto first = foundation::Shared<First>::instance().get();
  foundation::Shared<Second>::instance();
  foundation::Shared<Third>::instance([] { return foundation::make<Third>(3); });
  foundation::resetShared();
  EXPECT_EQ(destroyed(), (std::vector<std::string>{"third", "second", "first"}));
  EXPECT_EQ(madeFirst, 1);
  foundation::Shared<First>::instance();
  EXPECT_EQ(madeFirst, 2) << "a fresh instance after the reset (was " << first << ")";
}

TEST_F(SharedInstances, ReplacedInstanceStaysWithItsHolders) {
  const auto old = foundation::Shared<Third>::instance([] { return foundation::make<Third>(1); });
  EXPECT_EQ(foundation::Shared<Third>::instance([] { return foundation::make<Third>(9); })->value, 1)
      << "the maker runs only when there is no instance";
  foundation::Shared<Third>::reset();
  EXPECT_TRUE(destroyed().empty()) << "held by `old`";
  EXPECT_EQ(foundation::Shared<Third>::instance([] { return foundation::make<Third>(2); })->value, 2);
  EXPECT_EQ(old->value, 1);
  foundation::Shared<Third>::reset(foundation::make<Third>(5));
  EXPECT_EQ(destroyed(), (std::vector<std::string>{"third"}));
  EXPECT_EQ(foundation::Shared<Third>::instance([] { return foundation::make<Third>(0); })->value, 5);
}

}  // namespace

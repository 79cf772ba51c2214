#include "platform/foundation/observable.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(Observable, TellsObserversInOrderWithNewAndOldValues) {
  foundation::Observable<bool> busy(false);
  std::vector<std::string> heard;
  auto first = busy.observe([&](bool now, bool was) { heard.push_back("1:" + std::to_string(was) + std::to_string(now)); });
  auto second = busy.observe([&](bool now, bool was) { heard.push_back("2:" + std::to_string(was) + std::to_string(now)); });
  busy = true;
  busy.set(true);  // Every set is told, changed or not.
  EXPECT_TRUE(busy.get());
  EXPECT_EQ(heard, (std::vector<std::string>{"1:01", "2:01", "1:11", "2:11"}));
}

TEST(Observable, ObservationEndsWithItsHandleEvenDuringATelling) {
  foundation::Observable<int> value(0);
  std::vector<int> heard;
  std::optional<foundation::Observation> second;
  auto first = value.observe([&](int now, int) {
    heard.push_back(now);
    second.reset();  // The next observer goes before it hears this.
  });
  second = value.observe([&](int now, int) { heard.push_back(-now); });
  std::optional<foundation::Observation> late;
  auto adder = value.observe([&](int, int) {
    if (!late) late = value.observe([&](int now, int) { heard.push_back(100 + now); });
  });
  value = 1;
  value = 2;
  EXPECT_EQ(heard, (std::vector<int>{1, 2, 102})) << "an observer added during a telling hears the next one";
  first.cancel();
  EXPECT_FALSE(first.active());
  value = 3;
  EXPECT_EQ(heard.back(), 103);
}

TEST(Observable, AnObservationMayOutliveItsObservable) {
  foundation::Observation observation;
  {
    foundation::Observable<std::string> text("a");
    observation = text.observe([](const std::string&, const std::string&) {});
  }
  observation.cancel();  // Must not touch the gone Observable.
  SUCCEED();
}

TEST(Observable, AnObserverMayDestroyTheObservable) {
  auto value = std::make_unique<foundation::Observable<int>>(0);
  std::vector<int> heard;
  auto first = value->observe([&](int now, int) {
    heard.push_back(now);
    value.reset();
  });
  auto second = value->observe([&](int now, int old) { heard.push_back(now * 10 + old); });
  value->set(4);
  EXPECT_EQ(heard, (std::vector<int>{4, 40}));
  EXPECT_FALSE(value);
}

}  // namespace

#include "platform/services/location.h"

#include <gtest/gtest.h>

#include "platform/foundation/shared.h"

namespace {

using services::Coordinate;
using services::LocationManager;

class Recorder : public services::LocationManagerDelegate {
 public:
  void didUpdateLocations(LocationManager& manager, const std::vector<Coordinate>& locations) override {
    fixes.push_back(locations.back());
    if (stopOnFirst) manager.stopUpdatingLocation();
  }
  void didFailWithError(LocationManager&, int code) override { failures.push_back(code); }

  bool stopOnFirst = false;
  std::vector<Coordinate> fixes;
  std::vector<int> failures;
};

class Location : public ::testing::Test {
 protected:
  void TearDown() override { foundation::resetShared(); }
};

TEST_F(Location, OnlyUpdatingManagersHearOfPositions) {
  auto recorder = std::make_shared<Recorder>();
  recorder->stopOnFirst = true;
  auto manager = foundation::make<LocationManager>();
  manager->setDelegate(recorder);
  LocationManager::deliverFix({1, 2});
  EXPECT_TRUE(recorder->fixes.empty()) << "not started";

  manager->startUpdatingLocation();
  manager->startUpdatingLocation();
  EXPECT_EQ(LocationManager::updatingCount(), 1u);
  LocationManager::deliverFix({31.5, 121.25});
  LocationManager::deliverFix({3, 4});
  ASSERT_EQ(recorder->fixes.size(), 1u) << "stopped at the first";
  EXPECT_EQ(recorder->fixes[0].latitude, 31.5);
  EXPECT_EQ(LocationManager::updatingCount(), 0u);
}

TEST_F(Location, FailuresReachTheDelegateAndAGoneManagerIsSkipped) {
  auto recorder = std::make_shared<Recorder>();
  auto kept = foundation::make<LocationManager>();
  kept->setDelegate(recorder);
  kept->startUpdatingLocation();
  {
    auto gone = foundation::make<LocationManager>();
    gone->setDelegate(recorder);
    gone->startUpdatingLocation();
  }
  LocationManager::deliverFailure(services::kLocationErrorUnknown);
  EXPECT_EQ(recorder->failures, std::vector<int>{services::kLocationErrorUnknown});
  EXPECT_EQ(LocationManager::updatingCount(), 1u);
}

}  // namespace

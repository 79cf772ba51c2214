#include "platform/foundation/notification_center.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/shared.h"

using foundation::Notification;
using foundation::NotificationCenter;
using foundation::Value;

namespace {

class Sender : public foundation::Object {};

class Notifications : public ::testing::Test {
 protected:
  void TearDown() override { foundation::resetShared(); }

  NotificationCenter& center() { return NotificationCenter::defaultCenter(); }
  NotificationCenter::Handler record(std::string tag) {
    return [this, tag](const Notification& n) { heard.push_back(tag + ":" + n.name); };
  }

  std::vector<std::string> heard;
  int ownerA = 0;
  int ownerB = 0;
};

TEST_F(Notifications, DeliversAtOnceInRegistrationOrderWithTheirPayload) {
  center().addObserver(&ownerA, "KNOTIFICATION_onConnected", record("a"));
  center().addObserver(&ownerB, "", record("all"));
  auto observation = center().observe("KNOTIFICATION_onConnected", record("o"));
  Value object;
  Value info;
  center().addObserver(&ownerA, "NOTIFICATION_REFREASH_HOME_LIST", [&](const Notification& n) {
    object = n.object;
    info = n.userInfo;
  });

  center().post("KNOTIFICATION_onConnected");
  center().post("NOTIFICATION_REFREASH_HOME_LIST", "4", Value{{"k", 1}});
  center().post("UNOBSERVED");

  EXPECT_EQ(heard, (std::vector<std::string>{"a:KNOTIFICATION_onConnected", "all:KNOTIFICATION_onConnected",
                                             "o:KNOTIFICATION_onConnected", "all:NOTIFICATION_REFREASH_HOME_LIST",
                                             "all:UNOBSERVED"}));
  EXPECT_EQ(object, Value("4"));
  EXPECT_EQ(info, (Value{{"k", 1}}));
}

TEST_F(Notifications, ObserversOfOneSenderHearOnlyIt) {
  const auto mine = foundation::make<Sender>();
  const auto other = foundation::make<Sender>();
  center().addObserver(&ownerA, "finished", record("mine"), mine.get());
  center().addObserver(&ownerB, "finished", record("any"));
  center().post("finished", {}, {}, other);
  center().post("finished", {}, {}, mine);
  center().post("finished");
  EXPECT_EQ(heard, (std::vector<std::string>{"any:finished", "mine:finished", "any:finished", "any:finished"}));
}

TEST_F(Notifications, UserInfoCarriesObjectsBesideItsValues) {
  const auto record = foundation::make<Sender>();
  std::shared_ptr<foundation::Object> heardObject;
  std::shared_ptr<foundation::Object> heardMissing = record;
  Value info;
  center().addObserver(&ownerA, "done", [&](const Notification& n) {
    heardObject = n.userObject("kmessagekey");
    heardMissing = n.userObject("other");
    info = n.userInfo;
  });
  Notification notification;
  notification.name = "done";
  notification.userInfo = Value{{"kerrorkey", 200}};
  notification.userObjects["kmessagekey"] = record;
  center().post(std::move(notification));
  EXPECT_EQ(heardObject, record);
  EXPECT_EQ(heardMissing, nullptr);
  EXPECT_EQ(info, (Value{{"kerrorkey", 200}}));
}

TEST_F(Notifications, RemovalByOwnerAndName) {
  center().addObserver(&ownerA, "x", record("a"));
  center().addObserver(&ownerA, "y", record("a"));
  center().addObserver(&ownerB, "x", record("b"));
  center().removeObserver(&ownerA, "x");
  center().post("x");
  center().post("y");
  center().removeObserver(&ownerA);
  center().removeObserver(nullptr);  // Nothing, and no crash.
  center().post("y");
  center().post("x");
  EXPECT_EQ(heard, (std::vector<std::string>{"b:x", "a:y", "b:x"}));
}

TEST_F(Notifications, APostRunsOverTheRegistrationsOfItsStart) {
  std::optional<foundation::Observation> second;
  center().addObserver(&ownerA, "x", [&](const Notification&) {
    heard.push_back("first");
    second.reset();  // Its owner is gone: it must not be called.
    center().addObserver(&ownerB, "x", record("late"));
  });
  second = center().observe("x", record("second"));
  center().post("x");
  EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
  center().removeObserver(&ownerA);
  center().post("x");
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "late:x"}));
}

TEST_F(Notifications, AnObserverMayPostAndRemoveItself) {
  center().addObserver(&ownerA, "outer", [&](const Notification&) {
    heard.push_back("outer");
    center().removeObserver(&ownerA);
    center().post("inner");
  });
  center().addObserver(&ownerB, "inner", record("b"));
  center().post("outer");
  center().post("outer");
  EXPECT_EQ(heard, (std::vector<std::string>{"outer", "b:inner"}));
}

TEST_F(Notifications, ObservationsOutliveTheirCenter) {
  foundation::Observation observation;
  {
    NotificationCenter local;
    observation = local.observe("x", record("x"));
    local.post("x");
  }
  observation.cancel();
  EXPECT_EQ(heard, (std::vector<std::string>{"x:x"}));
}

TEST_F(Notifications, PostsFromOtherThreadsRunThere) {
  const auto poster = std::this_thread::get_id();
  std::thread::id ranOn;
  auto observation = center().observe("x", [&](const Notification&) { ranOn = std::this_thread::get_id(); });
  std::thread([&] { center().post("x"); }).join();
  EXPECT_NE(ranOn, poster);
  EXPECT_NE(ranOn, std::thread::id());
}

}  // namespace

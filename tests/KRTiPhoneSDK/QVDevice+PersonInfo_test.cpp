/*
 * Checks how answers about profiles, user states and the account's own devices become objects and
 * reach whoever waits for them. Several tests file a request record under a client number with
 * keepRequest and then call the qvslot function that brings the answer for that number, so the
 * core's part is played by the test. Others call the facade itself, to be refused for a missing
 * account or to go all the way to the loopback service and back. Completions run later than the
 * call, so the tests pump or advance the harness before they look at results.
 */
#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KRTiPhoneSDK/QVCallbackSlots.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVPersonInfo.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "servicecore/source/qverrors.h"
#include "tests/KRTiPhoneSDK/device_fixture.h"

namespace {

// Copies the two values out of each state, so a test compares plain pairs and not object pointers.
class OwnDevices : public foundation::Object, public QVDeviceDelegate {
 public:
  void onReceiveMultiDeviceState(const std::vector<std::shared_ptr<QVMultiDeviceState>>& devices) override {
    for (const auto& device : devices) seen.push_back({device->isOnline(), device->deviceType()});
  }
  // Online flag and device type, in the order of the list received. A second notice would append
  // to the first, not replace it.
  std::vector<std::pair<bool, int64_t>> seen;
};

using PersonInfo = DeviceTest;

// A pending request of the facade's own shape, as a request the core took would leave it.
template <class T>
void keepRequest(uint32_t clientNo, std::any argv1, std::function<void(const QVError&, T)> completion) {
  auto record = std::make_shared<QVCallBackBlock>();
  // The record's completion is untyped: the object travels as std::any and is turned back into T
  // here. T must therefore be the type the slot delivers for this kind of request.
  record->setOneObjectCompletion([completion](const QVError& error, const std::any& object) {
    completion(error, qvValueOr<T>(object));
  });
  // What the request was about, which the answer may not repeat: the account asked for, the info
  // object being set, or a number in the state queries.
  record->argv1 = std::move(argv1);
  // The client number is the sole link between request and answer; the slot must be called with
  // the same one.
  QVShareData::sharedInstance()->setCallback(record, clientNo);
}

TEST_F(PersonInfo, AnAnswerBecomesAProfileOfTheAccountAskedForAndSexReadsAsOneOrTwo) {
  facade();
  // Sex 0 and the unknown 3 both read as 1, while 2 and the text "2" read as 2. Text that is no
  // JSON still yields a profile, with sex left at 0. The first version is 2^64 - 1, the largest a
  // uint64_t holds, so a detour through a signed or floating type would show.
  const struct {
    const char* json;
    int64_t sex;
    std::string nickName;
    uint64_t version;
  } cases[] = {
      {R"({"nickname":"小明","sex":0,"birth":"1990-01-01","sign":"hi","version":18446744073709551615})", 1, "小明",
       18446744073709551615u},
      {R"({"nickname":"B","sex":2})", 2, "B", 0},
      {R"({"sex":"2"})", 2, "", 0},
      {R"({"sex":3})", 1, "", 0},
      {"not json", 0, "", 0},
  };
  // Raised before each use, so the five cases run under 41 to 45 and none can meet another's
  // record.
  uint32_t clientNo = 40;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    std::shared_ptr<QVPersonInfo> got;
    // The JSON texts name no account, so the kPeer found in the result can come from this argument
    // alone.
    keepRequest<std::shared_ptr<QVPersonInfo>>(++clientNo, std::string(kPeer),
                                               [&got](const QVError& error, std::shared_ptr<QVPersonInfo> info) {
                                                 EXPECT_EQ(error.errorCode(), 200);
                                                 got = std::move(info);
                                               });
    qvslot::onGetPersonInfo(clientNo, 200, c.json);
    // The pointer is set by the completion and nowhere else. The assertion also guards the
    // dereferences below.
    ASSERT_TRUE(h().pumpUntil([&] { return got != nullptr; }));
    EXPECT_EQ(got->userAcc(), kPeer);
    EXPECT_EQ(got->sex(), c.sex);
    EXPECT_EQ(got->nickName(), c.nickName);
    EXPECT_EQ(got->version(), c.version);
    // An answered request is taken out of the store, so its number no longer finds a record.
    EXPECT_EQ(QVShareData::sharedInstance()->getCallbackOfClientNo(clientNo), nullptr);
  }
}

TEST_F(PersonInfo, SettingKeepsTheSameInfoObjectAndGivesItTheNewVersion) {
  facade();
  auto info = foundation::make<QVPersonInfo>();
  std::shared_ptr<QVPersonInfo> got;
  // The info object itself is the kept argument. The answer carries just a version, 7, which is
  // written into that object before it is handed back.
  keepRequest<std::shared_ptr<QVPersonInfo>>(9, info, [&got](const QVError& error, std::shared_ptr<QVPersonInfo> back) {
    EXPECT_EQ(error.errorCode(), 200);
    got = std::move(back);
  });
  qvslot::onSetPersonInfo(9, 200, 7);
  ASSERT_TRUE(h().pumpUntil([&] { return got != nullptr; }));
  // Compares addresses, not contents: the caller gets its own object again, not a copy.
  EXPECT_EQ(got, info);
  EXPECT_EQ(info->version(), 7u);
}

TEST_F(PersonInfo, UserStatesKeepTheServersOrderAndASingleQueryTakesTheFirst) {
  facade();
  const char* json = R"({"users":[{"useracc":"bob","state":1,"network":1,"device":2},
                                   {"useracc":"carol","state":0,"network":3,"device":10}]})";
  std::vector<std::shared_ptr<QVUserState>> list;
  // The argument 0 goes with a completion that takes the list; the single query below keeps a 1
  // and takes one state from the same slot.
  keepRequest<std::vector<std::shared_ptr<QVUserState>>>(
      11, int64_t{0}, [&list](const QVError&, std::vector<std::shared_ptr<QVUserState>> states) { list = states; });
  qvslot::onGetUserState(11, 200, json);
  ASSERT_TRUE(h().pumpUntil([&] { return list.size() == 2; }));
  EXPECT_EQ(list[0]->userAcc(), "bob");
  EXPECT_TRUE(list[0]->isOnline());
  EXPECT_EQ(list[0]->deviceType(), 2);
  EXPECT_EQ(list[1]->userAcc(), "carol");
  EXPECT_FALSE(list[1]->isOnline());
  EXPECT_EQ(list[1]->network(), 3);

  std::shared_ptr<QVUserState> single;
  // Zero stands for "not answered yet". The state cannot serve as the signal, because a null state
  // is the expected result.
  int64_t singleCode = 0;
  keepRequest<std::shared_ptr<QVUserState>>(12, int64_t{1}, [&](const QVError& error, std::shared_ptr<QVUserState> s) {
    singleCode = error.errorCode();
    single = s;
  });
  // An error code together with an empty list: the code must come through unchanged, and taking
  // the first of no elements must give null.
  qvslot::onGetUserState(12, 580010, R"({"users":[]})");
  ASSERT_TRUE(h().pumpUntil([&] { return singleCode != 0; }));
  EXPECT_EQ(singleCode, 580010);
  EXPECT_EQ(single, nullptr) << "an empty list gives no state";
}

TEST_F(PersonInfo, MissingAccountsAreRefusedHalfASecondLater) {
  facade();
  std::vector<std::pair<int64_t, std::string>> refusals;
  // Shared by the three completions, so the list also shows the order in which the refusals
  // arrive.
  auto record = [&refusals](const QVError& error) {
    refusals.push_back({error.errorCode(), error.errorDescription()});
  };
  facade().getUserState(std::nullopt, [&](const QVError& error, std::shared_ptr<QVUserState> state) {
    EXPECT_EQ(state, nullptr);
    record(error);
  });
  // An empty list and, below, no list at all are refused alike and with the same text.
  facade().getUsersState(std::vector<std::string>{},
                         [&](const QVError& error, std::vector<std::shared_ptr<QVUserState>>) { record(error); });
  facade().getUsersState(std::nullopt,
                         [&](const QVError& error, std::vector<std::shared_ptr<QVUserState>>) { record(error); });
  h().runUntilIdle();
  // 0.499 and then 0.001 make exactly half a second: nothing may have arrived just before it, and
  // all three refusals must be there at it.
  h().advance(0.499);
  EXPECT_TRUE(refusals.empty());
  h().advance(0.001);
  ASSERT_EQ(refusals.size(), 3u);
  // Refusals come in the order of the calls. The single query has its own text.
  EXPECT_EQ(refusals[0], (std::pair<int64_t, std::string>{170002, "账号为空"}));
  EXPECT_EQ(refusals[1], (std::pair<int64_t, std::string>{170002, "账号数组为空"}));
  EXPECT_EQ(refusals[2], (std::pair<int64_t, std::string>{170002, "账号数组为空"}));
}

// The requests as the core sends them and the service answers them, over the loopback link.
TEST_F(PersonInfo, ProfilesAndStatesMakeTheRoundTripThroughTheService) {
  // The requests below travel to the service, so the account logs in first.
  logInThroughCore();
  // Each set is read back; an empty text is a value, so it clears the field.
  const struct {
    const char* nickName;
    int64_t sex;
    const char* sign;
    uint64_t version;
  } sets[] = {{"小明", 2, "hi", 1}, {"", 1, "", 2}};
  // The first pass stores "小明" and "hi" as version 1; the second overwrites both with empty texts
  // as version 2. Were empty texts skipped on the way, the second read would still show the old
  // ones.
  for (const auto& c : sets) {
    SCOPED_TRACE(c.version);
    auto info = foundation::make<QVPersonInfo>();
    info->setNickName(c.nickName);
    info->setSex(c.sex);
    info->setBirth("1990-01-01");
    info->setSign(c.sign);
    std::vector<std::pair<int64_t, std::shared_ptr<QVPersonInfo>>> setAnswers;
    // The completion refers to a vector local to this pass, so the pass waits for the answer
    // before it goes on.
    facade().setPersonInfo(info, [&](const QVError& error, std::shared_ptr<QVPersonInfo> back) {
      setAnswers.push_back({error.errorCode(), back});
    });
    ASSERT_TRUE(h().pumpUntil([&] { return !setAnswers.empty(); }, 5));
    // The pair compares the shared pointers, so the object handed back must be the very one that
    // was set.
    EXPECT_EQ(setAnswers[0], (std::pair<int64_t, std::shared_ptr<QVPersonInfo>>{200, info}));
    // The test sets no version on the object; the number comes with the answer.
    EXPECT_EQ(info->version(), c.version);

    std::shared_ptr<QVPersonInfo> got;
    // Reading back fills another object from the service's answer, so equal fields show what the
    // service stored and not what the caller still holds.
    facade().getOtherPersonInfoWith(kAccount, [&got](const QVError& error, std::shared_ptr<QVPersonInfo> back) {
      EXPECT_EQ(error.errorCode(), 200);
      got = std::move(back);
    });
    ASSERT_TRUE(h().pumpUntil([&] { return got != nullptr; }, 5));
    EXPECT_EQ(got->userAcc(), kAccount);
    EXPECT_EQ(got->nickName(), c.nickName);
    EXPECT_EQ(got->sex(), c.sex);
    EXPECT_EQ(got->birth(), "1990-01-01");
    EXPECT_EQ(got->sign(), c.sign);
    EXPECT_EQ(got->version(), c.version);
  }

  std::shared_ptr<QVPersonInfo> peer;
  facade().getOtherPersonInfoWith(kPeer, [&peer](const QVError&, std::shared_ptr<QVPersonInfo> back) { peer = back; });
  // An account without a profile is still answered, with an object that carries the account and
  // otherwise empty fields.
  ASSERT_TRUE(h().pumpUntil([&] { return peer != nullptr; }, 5));
  EXPECT_EQ(peer->userAcc(), kPeer);
  EXPECT_EQ(peer->nickName(), "");
  EXPECT_EQ(peer->version(), 0u) << "a profile never set";

  // Only the logged-in account is online; the answer keeps the order asked, repeats included.
  std::vector<std::pair<std::string, bool>> states;
  facade().getUsersState(std::vector<std::string>{kPeer, kAccount, kPeer},
                         [&states](const QVError& error, std::vector<std::shared_ptr<QVUserState>> list) {
                           EXPECT_EQ(error.errorCode(), 200);
                           for (const auto& state : list) states.push_back({state->userAcc(), state->isOnline()});
                         });
  ASSERT_TRUE(h().pumpUntil([&] { return !states.empty(); }, 5));
  EXPECT_EQ(states, (std::vector<std::pair<std::string, bool>>{{kPeer, false}, {kAccount, true}, {kPeer, false}}));
}

TEST_F(PersonInfo, OwnDeviceNoticesReachADelegateThatListens) {
  auto listener = foundation::make<OwnDevices>();
  facade().setDelegate(listener);
  // State 1 reads as online and 0 as offline; the type numbers pass through unchanged.
  qvslot::onReceiveMultiDeviceState(R"({"devices":[{"state":1,"deviceType":10},{"state":0,"deviceType":2}]})");
  ASSERT_TRUE(h().pumpUntil([&] { return listener->seen.size() == 2; }));
  EXPECT_EQ(listener->seen, (std::vector<std::pair<bool, int64_t>>{{true, 10}, {false, 2}}));

  std::vector<std::shared_ptr<QVMultiDeviceState>> answered;
  // A query's answer goes to the completion kept under its client number, unlike the notice above,
  // which goes to the delegate. This request needs no argument, so an empty one is kept.
  keepRequest<std::vector<std::shared_ptr<QVMultiDeviceState>>>(
      21, {}, [&answered](const QVError&, std::vector<std::shared_ptr<QVMultiDeviceState>> d) { answered = d; });
  qvslot::onGetOnlineMultiDevice(21, 200, R"({"devices":[{"state":1,"deviceType":2}]})");
  ASSERT_TRUE(h().pumpUntil([&] { return answered.size() == 1; }));
  EXPECT_TRUE(answered[0]->isOnline());
}

}  // namespace

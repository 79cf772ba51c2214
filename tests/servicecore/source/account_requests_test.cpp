// The account, presence and call-service requests over the loopback service: the record each
// request function sends, its refusals, the spacing of user-state queries, and the JSON of the
// user-state and multi-device answers.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "servicecore/source/KRTClient.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/QVprotobuf/call/CallBackAction.pb.h"
#include "servicecore/source/QVprotobuf/call/QueryOfflineCall.pb.h"
#include "servicecore/source/QVprotobuf/login/AppleDeviceToken.pb.h"
#include "servicecore/source/QVprotobuf/login/GetUserState.pb.h"
#include "servicecore/source/QVprotobuf/login/GetUserStateResp.pb.h"
#include "servicecore/source/QVprotobuf/login/MultiDeviceNotify.pb.h"
#include "servicecore/source/QVprotobuf/login/PersonInfo.pb.h"
#include "servicecore/source/QVprotobuf/login/QueryPersonInfo.pb.h"
#include "tests/servicecore/source/loopback_session_fixture.h"

namespace {

using namespace KRTClient;

// Adds nothing to the loopback fixture; it only gives these tests a suite name of their own.
class AccountRequestTest : public LoopbackSessionTest {};

// The client slots in which the answers arrive, passed to answerText to pick the right callback.
constexpr int kUserStateSlot = 9;
constexpr int kMultiDeviceSlot = 10;

TEST_F(AccountRequestTest, EachRequestSendsItsTypeAndRecord) {
  // Static, so that the lambdas below can use it without a capture. The repeated "bob" is
  // deliberate: the list must be sent as given, with duplicates and order kept.
  static const char* const kAccounts[] = {"bob", "carol", "bob"};
  // Each case holds a name, the call to make, the envelope type expected on the wire, and a check
  // of the payload that arrived.
  const std::vector<SentCase> cases = {
      {"setPersonInfo with only sex 0", [](uint32_t* n) { return setPersonInfo(n, nullptr, 0, nullptr, nullptr); },
       23,
       [](const std::string& payload) {
         const auto record = sentRecord<PersonInfoInner>(payload);
         // Sex 0 is a real value, so presence is checked apart from the value: a plain sex() would
         // also return 0 for a field that was never set.
         EXPECT_TRUE(record.has_sex());
         EXPECT_EQ(record.sex(), 0u);
         EXPECT_FALSE(record.has_nickname() || record.has_birth() || record.has_sign());
       }},
      {"setPersonInfo with an empty nickname", [](uint32_t* n) { return setPersonInfo(n, "", -1, nullptr, nullptr); },
       23,
       [](const std::string& payload) {
         const auto record = sentRecord<PersonInfoInner>(payload);
         // An empty nickname is sent as an empty field, while a null one is left out. For sex, -1
         // is what leaves the field out.
         EXPECT_TRUE(record.has_nickname());
         EXPECT_EQ(record.nickname(), "");
         EXPECT_FALSE(record.has_sex());
       }},
      {"getPersonInfo", [](uint32_t* n) { return getPersonInfo(n, "bob"); }, 24,
       [](const std::string& payload) {
         EXPECT_EQ(sentRecord<QueryPersonInfoInner>(payload).useracc(), "bob");
       }},
      {"getUserState", [](uint32_t* n) { return getUserState(n, kAccounts, 3); }, 71,
       [](const std::string& payload) {
         const auto record = sentRecord<GetUserStateInner>(payload);
         // ASSERT returns only from this lambda, which is enough to keep the indexed reads below
         // inside the list.
         ASSERT_EQ(record.useracc_size(), 3);
         EXPECT_EQ(record.useracc(0), "bob");
         EXPECT_EQ(record.useracc(1), "carol");
         EXPECT_EQ(record.useracc(2), "bob");
       }},
      {"reportDeviceToken", [](uint32_t* n) { return reportDeviceToken(n, "0a1b2c"); }, 16,
       [](const std::string& payload) {
         EXPECT_EQ(sentRecord<AppleDeviceTokenInner>(payload).devicetoken(), "0a1b2c");
       }},
      {"getOnlineMultiDevice", [](uint32_t* n) { return getOnlineMultiDevice(n); }, 11,
       [](const std::string& payload) { EXPECT_EQ(payload, "") << "no record at all"; }},
      {"queryOfflineCall without an id", [](uint32_t* n) { return queryOfflineCall(n, ""); }, 73,
       [](const std::string& payload) {
         // An empty id is left out of the record, not sent as empty text.
         EXPECT_FALSE(sentRecord<QueryOfflineCall>(payload).has_callid());
       }},
      {"queryOfflineCall", [](uint32_t* n) { return queryOfflineCall(n, "c-9"); }, 73,
       [](const std::string& payload) {
         EXPECT_EQ(sentRecord<QueryOfflineCall>(payload).callid(), "c-9");
       }},
      {"makeCallback without numbers",
       [](uint32_t* n) { return makeCallback(n, "alice", "bob", "", nullptr, 7, 8); }, 56,
       [](const std::string& payload) {
         const auto record = sentRecord<CallBackActionInner>(payload);
         EXPECT_EQ(record.src(), "alice");
         EXPECT_EQ(record.dest(), "bob");
         // One number was given as empty text and the other as null; both end up absent.
         EXPECT_FALSE(record.has_srcsernum() || record.has_destsernum());
         // The call passed 7 and 8 as its last arguments, yet the record carries neither of these
         // fields.
         EXPECT_FALSE(record.has_extratext5() || record.has_extranumber6());
       }},
      {"makeCallback with numbers",
       [](uint32_t* n) { return makeCallback(n, "alice", "bob", "100", "200", 0, 0); }, 56,
       [](const std::string& payload) {
         const auto record = sentRecord<CallBackActionInner>(payload);
         EXPECT_EQ(record.srcsernum(), "100");
         EXPECT_EQ(record.destsernum(), "200");
       }},
  };
  // The login must come first, as the cases send real requests through the session.
  loggedIn();
  expectSent(cases);
}

TEST_F(AccountRequestTest, RefusalsComeBackAsResultsAndSendNothing) {
  // A usable array pointer, so that in the cases with count 0 and -5 the count alone is the reason
  // for the refusal.
  static const char* const kWithNull[] = {"bob", nullptr};
  const std::vector<RefusedCase> cases = {
      {"setPersonInfo with nothing", [](uint32_t* n) { return setPersonInfo(n, nullptr, -1, nullptr, nullptr); }},
      {"getPersonInfo null", [](uint32_t* n) { return getPersonInfo(n, nullptr); }},
      {"getPersonInfo empty", [](uint32_t* n) { return getPersonInfo(n, ""); }},
      {"getUserState no array", [](uint32_t* n) { return getUserState(n, nullptr, 2); }},
      {"getUserState count 0", [](uint32_t* n) { return getUserState(n, kWithNull, 0); }},
      {"getUserState negative count", [](uint32_t* n) { return getUserState(n, kWithNull, -5); }},
      {"reportDeviceToken empty", [](uint32_t* n) { return reportDeviceToken(n, ""); }},
      {"makeCallback no caller", [](uint32_t* n) { return makeCallback(n, nullptr, "bob", "", "", 0, 0); }},
      {"makeCallback empty called", [](uint32_t* n) { return makeCallback(n, "alice", "", "", "", 0, 0); }},
  };
  expectRefused(cases);
}

// Queries are made at 0, 2 and 3 seconds. The one at 2 is refused with 171146 and does not restart
// the interval: if it did, the one at 3 would come only a second later and be refused too.
TEST_F(AccountRequestTest, UserStateQueriesKeepThreeSecondsApart) {
  static const char* const kAccounts[] = {"bob"};
  loggedIn();
  uint32_t first = 0;
  EXPECT_EQ(getUserState(&first, kAccounts, 1), 0) << "the first query passes at once";
  clock_->advance(2);
  uint32_t second = 0;
  EXPECT_EQ(getUserState(&second, kAccounts, 1), 171146);
  // A refused query hands out no number, so the caller's variable keeps its zero.
  EXPECT_EQ(second, 0u);
  clock_->advance(1);
  uint32_t third = 0;
  EXPECT_EQ(getUserState(&third, kAccounts, 1), 0) << "three seconds after the first";
  EXPECT_TRUE(arrived(71, first));
  EXPECT_TRUE(arrived(71, third));
}

TEST_F(AccountRequestTest, UserStateAnswersListTheUsersInEitherForm) {
  static const char* const kAccounts[] = {"bob"};
  loggedIn();
  auto list = std::make_shared<GetMultiUserStateRespInner>();
  GetUserStateRespInner* bob = list->add_users();
  bob->set_useracc("bob");
  bob->set_network(1);
  bob->set_state(1);
  // Carol gets an account and nothing else, to show that unset fields are left out of the JSON
  // instead of appearing as 0.
  list->add_users()->set_useracc("carol");
  // Sets what the service replies to type 71 from here on, so it has to come before the query.
  service_->answer(71, 200, list);
  uint32_t clientNo = 0;
  ASSERT_EQ(getUserState(&clientNo, kAccounts, 1), 0);
  EXPECT_EQ(compact(answerText(kUserStateSlot, clientNo, 200)),
            R"({"users":[{"useracc":"bob","network":1,"state":1},{"useracc":"carol"}]})");

  // One user alone, as the service also answers: its bytes do not read as the list.
  auto single = std::make_shared<GetUserStateRespInner>();
  single->set_useracc("bob");
  single->set_device(2);
  service_->answer(71, 200, single);
  // Needed to get past the three-second spacing; without it the next query would return 171146.
  clock_->advance(3);
  clientNo = 0;
  ASSERT_EQ(getUserState(&clientNo, kAccounts, 1), 0);
  // A single user is wrapped in the same "users" array, so the client reads one JSON shape for
  // both forms.
  EXPECT_EQ(compact(answerText(kUserStateSlot, clientNo, 200)),
            R"({"users":[{"useracc":"bob","device":2}]})");
}

TEST_F(AccountRequestTest, MultiDeviceAnswersListTheDevicesOrNothing) {
  loggedIn();
  auto devices = std::make_shared<MultiDeviceNotifyInner>();
  DeviceStatusInner* pad = devices->add_devices();
  pad->set_state("1");
  pad->set_devicetype(10);
  service_->answer(11, 200, devices);
  uint32_t clientNo = 0;
  ASSERT_EQ(getOnlineMultiDevice(&clientNo), 0);
  MsgLiteInner query;
  // Also fetches the envelope that the service received, as a missing payload can be told from an
  // empty one only there.
  ASSERT_TRUE(arrived(11, clientNo, nullptr, &query));
  EXPECT_FALSE(query.has_payload()) << "the query carries no record";
  // Compared without compact(), so the tabs and line breaks count as well. deviceType comes before
  // state although the test set state first.
  EXPECT_EQ(answerText(kMultiDeviceSlot, clientNo, 200),
            "{\n\t\"devices\":\t[{\n\t\t\t\"deviceType\":\t10,\n\t\t\t\"state\":\t\"1\"\n\t\t}]\n}");

  service_->answer(11, 200, std::make_shared<MultiDeviceNotifyInner>());
  clientNo = 0;
  // No clock step is needed between these queries: the spacing that holds for user-state queries
  // does not apply here.
  ASSERT_EQ(getOnlineMultiDevice(&clientNo), 0);
  EXPECT_EQ(answerText(kMultiDeviceSlot, clientNo, 200), "") << "an empty list gives no text";

  // An answer with an error code and no record: the code reaches the client unchanged, with empty
  // text.
  service_->answer(11, 560003);
  clientNo = 0;
  ASSERT_EQ(getOnlineMultiDevice(&clientNo), 0);
  EXPECT_EQ(answerText(kMultiDeviceSlot, clientNo, 560003), "");
}

TEST_F(AccountRequestTest, AnAnswerThatReadsInNeitherFormGives171132AndNoText) {
  loggedIn();
  // The reply is built by hand because its payload must be broken, whereas answer() is given a
  // record to send.
  service_->on(71, [](loopback::LoopbackLink& link, const MsgLiteInner& request) {
    MsgLiteInner answer;
    answer.set_type(71);
    // The request's number has to be echoed, since an answer is matched to its request by it.
    answer.set_clientno(request.clientno());
    answer.set_errorcode(200);
    // The length 4 is passed explicitly, so the string takes exactly these bytes.
    answer.set_payload(std::string("\x03\x0a\x05x", 4));  // a text of 5 bytes with 1 there
    link.sendEnvelope(answer);
  });
  static const char* const kAccounts[] = {"bob"};
  uint32_t clientNo = 0;
  ASSERT_EQ(getUserState(&clientNo, kAccounts, 1), 0);
  // The service said 200, but the client is told 171132: an unreadable payload replaces the
  // success code, so the caller does not take the empty text for an empty list.
  EXPECT_EQ(answerText(kUserStateSlot, clientNo, 171132), "");
}

}  // namespace

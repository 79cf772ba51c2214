#include "servicecore/source/QVprotobuf/login/LoginAnswer.h"

#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "tests/servicecore/source/QVprotobuf/login/json_text.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

using namespace qvproto;

// What the core traces in place of a secret.
constexpr const char* kMask = "******";

TEST(LoginAnswer, EveryKeyInItsPlace) {
  UserAuthRespInner record;
  record.set_authstate(0);
  record.set_kickofftext("k");
  record.set_connectorid("c1");
  record.set_version(18446744073709551615u);
  record.set_collect(1);
  record.mutable_ipspeedtestpolicy();  // policies have no key
  record.set_pversion(9007199254740993u);
  record.set_softversion("5.3");
  record.set_updatemode(2);
  record.set_historyver(7);
  record.set_linkid("L1");
  record.mutable_loguploadpolicy()->set_enable(1);
  record.set_apple(1);
  record.mutable_configparams()->set_confirmcount(5);
  record.set_updatedesc("d");
  record.set_offlinecall(1);
  const LoginAnswer answer = userAuthRespJson(record, kMask);
  EXPECT_EQ(answer.authState, 0u);
  EXPECT_EQ(compact(answer.json),
            R"({"authState":0,"kickoffText":"k","connectorId":"c1","version":18446744073709551615,"collect":1,)"
            R"("apple":1,"pversion":9007199254740993,"softVersion":"5.3","updateMode":2,"updatedesc":"d",)"
            R"("historyver":7,"offlinecall":1,"linkid":"L1"})");
}

TEST(LoginAnswer, OnlyPresentFields) {
  UserAuthRespInner empty;
  const LoginAnswer none = userAuthRespJson(empty, kMask);
  EXPECT_EQ(none.authState, 0u);
  EXPECT_EQ(compact(none.json), "{}");

  UserAuthRespInner some;
  some.set_version(0);
  some.set_softversion("");
  EXPECT_EQ(compact(userAuthRespJson(some, kMask).json), R"({"version":0,"softVersion":""})");
}

TEST(LoginAnswer, TransferPolicyOverridesTheStateHandedOn) {
  struct Case {
    const char* name;
    std::optional<uint32_t> authState;
    std::optional<uint32_t> resetToken;  // nullopt with `transfer` set: a policy without field 2
    bool transfer;
    uint32_t handedOn;
    const char* json;
  } cases[] = {
      {"state 0, reset", 0, 1, true, kReloginState, R"({"authState":0})"},
      {"no state, empty policy", std::nullopt, std::nullopt, true, kRedirectState, "{}"},
      {"kick-off state, other reset value", 1, 2, true, kRedirectState, R"({"authState":1})"},
      {"state 4, no policy", 4, std::nullopt, false, 4, R"({"authState":4})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UserAuthRespInner record;
    if (c.authState) record.set_authstate(*c.authState);
    if (c.transfer) record.mutable_transferpolicy();
    if (c.resetToken) record.mutable_transferpolicy()->set_resettoken(*c.resetToken);
    const LoginAnswer answer = userAuthRespJson(record, kMask);
    EXPECT_EQ(answer.authState, c.handedOn);
    EXPECT_EQ(compact(answer.json), c.json);
  }
}

TEST(LoginAnswer, FromThePayloadOfAnEnvelope) {
  // authState 0; a transfer policy (connector "h":8080, resetToken 1); linkid "k"
  const std::string payload = bytes("11 08 00 32 0a 0a 06 0a 01 68 10 90 3f 10 01 5a 01 6b");
  UserAuthRespInner record;
  ASSERT_EQ(decodePayload(record, payload, 0), 0);
  ASSERT_EQ(record.transferpolicy().addrs_size(), 1);
  EXPECT_EQ(record.transferpolicy().addrs(0).ip(), "h");
  const LoginAnswer answer = userAuthRespJson(record, kMask);
  EXPECT_EQ(answer.authState, kReloginState);
  EXPECT_EQ(compact(answer.json), R"({"authState":0,"linkid":"k"})");
}

TEST(LoginAnswer, TheTraceNeverShowsTheLinkId) {
  UserAuthRespInner record;
  record.set_authstate(0);
  record.set_linkid("secret-link");
  const LoginAnswer answer = userAuthRespJson(record, kMask);
  EXPECT_EQ(compact(answer.json), R"({"authState":0,"linkid":"secret-link"})");
  EXPECT_EQ(compact(answer.traceJson), R"({"authState":0,"linkid":"******"})");

  record.clear_linkid();
  EXPECT_EQ(userAuthRespJson(record, kMask).traceJson, userAuthRespJson(record, kMask).json);
}

TEST(Kickoff, StateAndTextOnly) {
  struct Case {
    const char* name;
    std::optional<uint32_t> authState;
    const char* text;
    uint32_t handedOn;
    const char* json;
  } cases[] = {
      {"state and text", 1, "logged in elsewhere", 1, R"({"authState":1,"kickoffText":"logged in elsewhere"})"},
      {"state alone", 4, nullptr, 4, R"({"authState":4})"},
      {"text without state", std::nullopt, "x", 0, "nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UserAuthRespInner record;
    if (c.authState) record.set_authstate(*c.authState);
    if (c.text) record.set_kickofftext(c.text);
    record.set_linkid("not reported");
    const KickoffNotice notice = kickoffJson(record);
    EXPECT_EQ(notice.authState, c.handedOn);
    EXPECT_EQ(compactOrNothing(notice.json), c.json);
  }
}

}  // namespace

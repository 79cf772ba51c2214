#include "servicecore/source/QVprotobuf/login/McmRequest.h"

#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

#include <functional>
#include <optional>

namespace {

using namespace qvproto;

TEST(McmEvent, Membership) {
  for (int event : {0, 20, 46, 54, 62, 64, 133, -1}) {
    EXPECT_FALSE(McmEvent_IsValid(event)) << event;
  }
  for (int event : {1, 19, 47, 53, 55, 61, 65, 132}) {
    EXPECT_TRUE(McmEvent_IsValid(event)) << event;
  }
  int members = 0;
  for (int event = 0; event <= 200; ++event) members += McmEvent_IsValid(event);
  EXPECT_EQ(members, 101);
}

struct RequestCase {
  const char* name;
  McmRequest request;
  std::string storedBefore;
  int result;
  std::function<void(MCMDataInner&)> expected = {};  // the record sent, when the result is 0
  std::optional<std::string> storedAfter = std::nullopt;  // unchanged when not given
};

TEST(McmRequest, FillRules) {
  const RequestCase cases[] = {
      {"user message to the desk", {.event = 3, .account = "desk", .content = "hi"}, "", 0,
       [](MCMDataInner& r) {
         r.set_event(3);
         r.set_osunityaccount("desk");
         auto* m = r.add_msgdata();
         m->set_msgtype(1);
         m->set_msgcontent("hi");
       }},
      {"agent message to a user", {.event = 53, .account = "u1", .content = "hi"}, "a7", 0,
       [](MCMDataInner& r) {
         r.set_event(53);
         r.set_useraccount("u1");
         auto* m = r.add_msgdata();
         m->set_msgtype(1);
         m->set_msgcontent("hi");
       }},
      {"message with empty content", {.event = 3, .account = "desk", .content = ""}, "", kArgumentMissing},
      {"message without account", {.event = 53, .content = "hi"}, "", kArgumentMissing},
      {"consultation without desk", {.event = 1}, "", kArgumentMissing},
      {"consultation with queue type",
       {.event = 1, .account = "desk", .furtherValues = R"({"queueType":2})"}, "", 0,
       [](MCMDataInner& r) {
         r.set_event(1);
         r.set_osunityaccount("desk");
         r.set_queuetype(2);
       }},
      {"finish ignores the account", {.event = 2, .account = "desk"}, "", 0, [](MCMDataInner& r) { r.set_event(2); }},
      {"not a member", {.event = 20}, "", kArgumentMissing},
      {"not a member, with an account", {.event = 54, .account = "u1"}, "", kArgumentMissing},
      {"ready before any agent login", {.event = 65}, "", kArgumentMissing},
      {"ready after an agent login", {.event = 65}, "a7", 0,
       [](MCMDataInner& r) {
         r.set_event(65);
         r.set_agentid("a7");
       }},
      {"agent login stores its id",
       {.event = 47,
        .furtherValues = R"({"agentId":"a9","imState":1,"queueType":"q1","serviceCap":5,"maxImUser":3})"},
       "a7", 0,
       [](MCMDataInner& r) {
         r.set_event(47);
         r.set_servicecap(5);
         auto* info = r.mutable_agentinfo();
         info->set_agentid("a9");
         info->set_imstate(1);
         info->set_queuetype("q1");
         info->set_maximuser(3);
       },
       "a9"},
      {"agent login without agentId", {.event = 47, .furtherValues = R"({"imState":1})"}, "a7", kArgumentMissing},
      {"agent login without values", {.event = 47}, "a7", 0, [](MCMDataInner& r) { r.set_event(47); }},
      {"forced transfer without transAgentId",
       {.event = 92, .account = "u1", .furtherValues = R"({"agentId":"a1"})"}, "a7", kArgumentMissing},
      {"forced transfer without values demands no keys", {.event = 92, .account = "u1"}, "a7", 0,
       [](MCMDataInner& r) {
         r.set_event(92);
         r.set_useraccount("u1");
         r.set_operatoragentid("a7");
       }},
      {"forced transfer with both agents",
       {.event = 92, .account = "u1", .furtherValues = R"({"agentId":"a1","transAgentId":"a2"})"}, "a7", 0,
       [](MCMDataInner& r) {
         r.set_event(92);
         r.set_useraccount("u1");
         r.set_agentid("a1");
         r.set_transagentid("a2");
         r.set_operatoragentid("a7");
       }},
      {"start with another agent's id replaces the stored one in the record",
       {.event = 114, .account = "u1", .furtherValues = R"({"agentId":"a3","chanType":"im"})"}, "a7", 0,
       [](MCMDataInner& r) {
         r.set_event(114);
         r.set_useraccount("u1");
         r.set_agentid("a3");
         r.set_chantype("im");
       }},
      {"keys in any letter case",
       {.event = 57, .account = "u1", .furtherValues = R"({"USERPHONE":"138","nickname":"N","ccstype":4})"}, "", 0,
       [](MCMDataInner& r) {
         r.set_event(57);
         r.set_useraccount("u1");
         r.set_userphone("138");
         r.set_nickname("N");
         r.set_ccstype(4);
       }},
      {"values of the wrong kind count as absent",
       {.event = 57, .account = "u1", .furtherValues = R"({"userPhone":138,"CCSType":"4","queueType":-1,"serviceCap":1.5})"},
       "", 0,
       [](MCMDataInner& r) {
         r.set_event(57);
         r.set_useraccount("u1");
       }},
      {"a required key of the wrong kind is missing",
       {.event = 70, .account = "u1", .furtherValues = R"({"agentId":7})"}, "", kArgumentMissing},
      {"values that are not an object have no keys",
       {.event = 70, .account = "u1", .furtherValues = "[1,2]"}, "", kArgumentMissing},
      {"values that are not JSON are ignored",
       {.event = 70, .account = "u1", .furtherValues = "{agentId:"}, "", 0,
       [](MCMDataInner& r) {
         r.set_event(70);
         r.set_useraccount("u1");
       }},
      {"pass-through texts",
       {.event = 97, .account = "ignored", .userData = "ud", .jsonPayload = "{}", .customData = "cd"}, "", 0,
       [](MCMDataInner& r) {
         r.set_event(97);
         r.set_userdata("ud");
         r.set_krtcustomdata("cd");
         r.set_msgjsondata("{}");
       }},
      {"agent event about a user without the user", {.event = 68}, "a7", kArgumentMissing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MCMDataInner record;
    std::string stored = c.storedBefore;
    EXPECT_EQ(fillMcmData(record, c.request, stored), c.result);
    EXPECT_EQ(stored, c.storedAfter.value_or(c.storedBefore));
    if (c.result == 0) {
      MCMDataInner expected;
      c.expected(expected);
      EXPECT_EQ(hex(record.SerializeAsString()), hex(expected.SerializeAsString()));
      EXPECT_NE(frameHex(record).substr(0, 5), "error");
    }
  }
}

TEST(McmRequest, LaterFieldsHaveTwoByteTags) {
  MCMDataInner record;
  record.set_event(2);
  record.set_userdata("u");   // 16
  record.set_idlecount(1);    // 25
  EXPECT_EQ(hex(record.SerializeAsString()), "08 02 82 01 01 75 c8 01 01");
}

}  // namespace

#include "servicecore/source/QVprotobuf/login/McmJson.h"

#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "tests/servicecore/source/QVprotobuf/login/json_text.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

using namespace qvproto;

TEST(McmJson, MessageEvents) {
  for (uint32_t event : {3u, 4u, 5u, 53u, 124u}) EXPECT_TRUE(isMcmMessageEvent(event)) << event;
  for (uint32_t event : {1u, 2u, 6u, 47u, 98u, 123u, 125u}) EXPECT_FALSE(isMcmMessageEvent(event)) << event;
}

TEST(McmJson, MessageEventReportsItsFirstElementOnly) {
  MCMDataInner record;
  record.set_event(4);
  record.set_version(18446744073709551615u);
  record.set_msgdatecreated("d");
  record.set_useraccount("u1");
  record.set_osunityaccount("desk");
  record.set_chantype("c");
  record.set_agentaccount("aa");
  record.set_agentid("a1");
  record.set_transagentid("a2");
  record.set_userphone("138");
  record.set_userdata("not reported");
  MSGDataInner* first = record.add_msgdata();
  first->set_msgtype(4);
  first->set_msgcontent("hi");
  first->set_msgfilename("p.jpg");
  first->set_msgfileurl("http://f/p");
  first->set_mailtitle("t");
  MSGDataInner* second = record.add_msgdata();
  second->set_msgtype(1);
  second->set_msgcontent("second");

  EXPECT_EQ(compact(*mcmMessageJson(record)),
            R"({"version":18446744073709551615,"msgContent":"aGk=","msgType":4,"msgFileName":"p.jpg",)"
            R"("msgFileUrl":"http://f/p","mailTitle":"t","msgDateCreated":"d","osUnityAccount":"desk",)"
            R"("userAccount":"u1","msgSender":"u1","chanType":"c","agentAccount":"aa","agentId":"a1",)"
            R"("transAgentId":"a2","userPhone":"138","mcmEvent":4})");
}

TEST(McmJson, MessageEventWithoutElementsReportsNothing) {
  MCMDataInner record;
  record.set_event(3);
  EXPECT_FALSE(mcmMessageJson(record));
}

TEST(McmJson, SenderFollowsTheEvent) {
  struct Case {
    uint32_t event;
    bool hasDesk;
    bool hasUser;
    const char* sender;  // "" for none
  } cases[] = {
      {53, true, true, "desk"}, {3, true, true, "u1"},  {46, true, true, "desk"},
      {47, true, true, "u1"},   {53, false, true, ""},  {47, true, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    MCMDataInner record;
    record.set_event(c.event);
    if (c.hasDesk) record.set_osunityaccount("desk");
    if (c.hasUser) record.set_useraccount("u1");
    record.add_msgdata()->set_msgtype(1);
    const std::string json = compact(isMcmMessageEvent(c.event) ? *mcmMessageJson(record) : mcmCommandJson(record));
    const std::string expected = *c.sender ? std::string(R"("msgSender":")") + c.sender + "\"" : "";
    if (expected.empty()) {
      EXPECT_EQ(json.find("msgSender"), std::string::npos) << json;
    } else {
      EXPECT_NE(json.find(expected), std::string::npos) << json;
    }
  }
}

TEST(McmJson, CommandEventKeysInOrder) {
  MCMDataInner record;
  record.set_event(20);  // not a member, still reported
  record.mutable_agentstateopt()->set_optresult(0);
  record.mutable_agentstateopt()->set_optretdes("ok");
  record.mutable_agentstateopt()->set_optuserdata("ud");
  record.set_useraccount("u1");
  record.set_ccstype(2);
  record.set_nickname("N");
  record.set_krtcustomdata("kc");
  record.set_userdata("ud2");
  record.set_queuetype(3);
  record.set_servicecap(4);
  record.set_msgjsondata(R"({"k":1})");
  record.set_queuecount(5);
  record.set_idlecount(6);
  record.set_operatoragentid("not reported");
  EXPECT_EQ(compact(mcmCommandJson(record)),
            R"({"event":20,"agentStateOpt":{"optResult":0,"optRetDes":"ok","optUserData":"dWQ="},)"
            R"("userAccount":"u1","CCSType":2,"nickName":"N","krtCustomData":"kc","userdata":"ud2",)"
            R"("queueType":3,"serviceCap":4,"msgjsondata":"eyJrIjoxfQ==","queuecount":5,"idlecount":6})");
}

TEST(McmJson, AnswerCarriesCountsOfEvent98Only) {
  MCMDataInner record;
  record.set_event(98);
  record.set_queuecount(0);
  EXPECT_EQ(compact(*mcmAnswerJson(record)), R"({"queuecount":0})");
  record.clear_queuecount();
  EXPECT_EQ(compact(*mcmAnswerJson(record)), "{}");
  record.set_event(97);
  EXPECT_FALSE(mcmAnswerJson(record));
}

TEST(McmJson, ElementWithoutTypeRefusesTheWholePush) {
  // event 3, osUnityAccount "d", one msgData element holding only content "x"
  const std::string payload = bytes("09 08 03 2a 01 64 32 03 12 01 78");
  MCMDataInner record;
  EXPECT_EQ(decodePayload(record, payload, 0), kRecordCodingFailed);

  MCMDataInner selectItemWithoutField1;
  // event 2, spare7 { spare2 { spare2 "x" } }
  EXPECT_EQ(decodePayload(selectItemWithoutField1, bytes("09 08 02 3a 05 12 03 12 01 78"), 0), kRecordCodingFailed);
}

}  // namespace

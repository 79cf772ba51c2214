// The group requests over the loopback service: the record each request function sends, the
// refusals, the JSON of the group answers, and a group that two clients create, join, list and
// dismiss through the service's group table.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "servicecore/source/KRTClient.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/QVprotobuf/group/ConfirmInviteJoinGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/ConfirmJoinGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/CreateGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/CreateGroupResp.pb.h"
#include "servicecore/source/QVprotobuf/group/DeleteGroupMember.pb.h"
#include "servicecore/source/QVprotobuf/group/DismissGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/ForbidMemberSpeak.pb.h"
#include "servicecore/source/QVprotobuf/group/GetGroupDetail.pb.h"
#include "servicecore/source/QVprotobuf/group/GetGroupDetailResp.pb.h"
#include "servicecore/source/QVprotobuf/group/GetGroupMembers.pb.h"
#include "servicecore/source/QVprotobuf/group/GetGroupMembersResp.pb.h"
#include "servicecore/source/QVprotobuf/group/GetOwnerGroups.pb.h"
#include "servicecore/source/QVprotobuf/group/GetOwnerGroupsResp.pb.h"
#include "servicecore/source/QVprotobuf/group/InviteJoinGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/JoinGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/ModifyGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/ModifyMemberCard.pb.h"
#include "servicecore/source/QVprotobuf/group/QueryGroupMemberCard.pb.h"
#include "servicecore/source/QVprotobuf/group/QueryGroupMemberCardResp.pb.h"
#include "servicecore/source/QVprotobuf/group/QuitGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/SearchGroups.pb.h"
#include "servicecore/source/QVprotobuf/group/SearchGroupsResp.pb.h"
#include "servicecore/source/QVprotobuf/group/SetGroupMemberRole.pb.h"
#include "servicecore/source/QVprotobuf/group/SetGroupMessagRule.pb.h"
#include "tests/servicecore/loopback/LoopbackGroups.h"
#include "tests/servicecore/loopback/LoopbackPeerClient.h"
#include "tests/servicecore/source/loopback_session_fixture.h"

namespace {

using namespace KRTClient;

// Client slots of the group answers.
constexpr int kCreateGroupSlot = 26;
// These numbers have to agree with the BIND table in core_fixture.cpp, since a recorded call
// starts with its slot: a dismissal with client number 5 and code 200 reads "27(5,200)".
constexpr int kDismissGroupSlot = 27;
constexpr int kOwnGroupsSlot = 33;
constexpr int kGroupDetailSlot = 34;
constexpr int kSearchGroupsSlot = 36;
constexpr int kGroupMembersSlot = 37;
constexpr int kMemberCardSlot = 39;

// Has no group table behind the service, so a test decides itself what the service answers to each
// message type.
class GroupAnswerTest : public LoopbackSessionTest {};

// With the service's group table.
class GroupTableTest : public LoopbackSessionTest {
 protected:
  void SetUp() override {
    // The base class comes first because the table is built on the service_ and comm_ it sets up.
    LoopbackSessionTest::SetUp();
    groups_ = std::make_unique<loopback::LoopbackGroups>(*service_, *comm_);
  }
  void TearDown() override {
    LoopbackSessionTest::TearDown();  // stops the service, whose handlers use the table
    groups_.reset();
  }

  std::unique_ptr<loopback::LoopbackGroups> groups_;
};

// Each row names a request, the call that makes it, the message type expected at the service and a
// check of the record sent. None of the calls passes the user's own account, so finding alice in a
// record shows that the core filled it in.
TEST_F(GroupTableTest, EachRequestSendsItsTypeAndRecordWithTheOwnAccount) {
  static const char* const kInvited[] = {"bob", "carol"};
  const std::vector<SentCase> cases = {
      {"createGroup without type, option or discussion",
       [](uint32_t* n) { return createGroup(n, "g", -1, "", nullptr, 0, "", 0, 0, "", false); }, 30,
       [](const std::string& p) {
         const auto r = sentRecord<CreateGroupInner>(p);
         EXPECT_EQ(r.useracc(), "alice");
         EXPECT_EQ(r.name(), "g");
         // For createGroup -1 is the value that leaves the type out; the next row shows that 0 is
         // a real type and is sent.
         EXPECT_FALSE(r.has_type());
         // Null and empty texts are treated alike here: the city is null, the other three are
         // empty, and all four fields stay out of the record.
         EXPECT_FALSE(r.has_province() || r.has_city() || r.has_declared() || r.has_remark());
         EXPECT_TRUE(r.has_scope() && r.has_permission()) << "numbers go even when 0";
         // The option is a number too, yet 0 leaves it out, unlike scope and permission; the next
         // row passes 2 and finds it.
         EXPECT_FALSE(r.has_isdismiss());
         EXPECT_FALSE(r.has_isdiscuss());
       }},
      {"createGroup with type 0, an option and discussion",
       [](uint32_t* n) { return createGroup(n, "g", 0, "p", "c", 2, "d", 1, 2, "r", true); }, 30,
       [](const std::string& p) {
         const auto r = sentRecord<CreateGroupInner>(p);
         EXPECT_TRUE(r.has_type());
         EXPECT_EQ(r.type(), 0u);
         EXPECT_EQ(r.isdismiss(), 2u);
         // true travels as 1, while false in the row above leaves the field out instead of sending
         // 0.
         EXPECT_EQ(r.isdiscuss(), 1u);
         EXPECT_EQ(r.remark(), "r");
       }},
      {"dismissGroup", [](uint32_t* n) { return dismissGroup(n, "g9"); }, 31,
       [](const std::string& p) {
         const auto r = sentRecord<DismissGroupInner>(p);
         // This record calls the account username where createGroup and joinGroup use useracc, so
         // the field has to be chosen per record.
         EXPECT_EQ(r.username(), "alice");
         EXPECT_EQ(r.groupid(), "g9");
       }},
      {"quitGroup", [](uint32_t* n) { return quitGroup(n, "g9"); }, 32,
       [](const std::string& p) { EXPECT_EQ(sentRecord<QuitGroupInner>(p).username(), "alice"); }},
      {"joinGroup without a reason", [](uint32_t* n) { return joinGroup(n, "g9", ""); }, 33,
       [](const std::string& p) {
         const auto r = sentRecord<JoinGroupInner>(p);
         EXPECT_EQ(r.useracc(), "alice");
         // An empty reason is dropped for a join but kept for an invitation, as the
         // inviteJoinGroup row shows. The two must not be merged into one rule.
         EXPECT_FALSE(r.has_reason());
       }},
      {"confirmJoinGroup", [](uint32_t* n) { return confirmJoinGroup(n, "g9", "bob", 0); }, 34,
       [](const std::string& p) {
         const auto r = sentRecord<ConfirmJoinGroupInner>(p);
         EXPECT_EQ(r.useracc(), "alice");
         EXPECT_EQ(r.member(), "bob");
         // The answer passed is 0, and presence is checked because a missing field would also read
         // as 0.
         EXPECT_TRUE(r.has_acktype());
       }},
      {"inviteJoinGroup with an empty reason",
       [](uint32_t* n) { return inviteJoinGroup(n, "g9", "", kInvited, 2, 2); }, 35,
       [](const std::string& p) {
         const auto r = sentRecord<InviteJoinGroupInner>(p);
         EXPECT_TRUE(r.has_reason());
         // Stops the check when the count is wrong, since members(1) would then be read out of
         // range.
         ASSERT_EQ(r.members_size(), 2);
         EXPECT_EQ(r.members(1), "carol");
         EXPECT_EQ(r.confirm(), 2u);
       }},
      {"getGroupDetail", [](uint32_t* n) { return getGroupDetail(n, "g9"); }, 36,
       [](const std::string& p) { EXPECT_EQ(sentRecord<GetGroupDetailInner>(p).groupid(), "g9"); }},
      {"queryOwnGroups first page of every type",
       [](uint32_t* n) { return queryOwnGroups(n, "", 20, 0); }, 37,
       [](const std::string& p) {
         const auto r = sentRecord<GetOwnerGroupsInner>(p);
         EXPECT_EQ(r.username(), "alice");
         // An empty border means the first page and 0 means every type; both are expressed by
         // leaving the field out, not by sending an empty or zero value.
         EXPECT_FALSE(r.has_bordergroupid());
         EXPECT_EQ(r.pagesize(), 20u);
         EXPECT_FALSE(r.has_grouptype());
       }},
      {"forbidMemberSpeak", [](uint32_t* n) { return forbidMemberSpeak(n, "g9", "bob", 1); }, 38,
       [](const std::string& p) {
         EXPECT_EQ(sentRecord<ForbidMemberSpeakInner>(p).speakstatus(), 1u);
       }},
      {"modifyGroup with an empty name and type 0",
       [](uint32_t* n) { return modifyGroup(n, "g9", "", 0, nullptr, nullptr, 3, nullptr, 0, nullptr); },
       39,
       [](const std::string& p) {
         const auto r = sentRecord<ModifyGroupInner>(p);
         EXPECT_FALSE(r.has_sparetext());
         // For modifyGroup an empty text counts as a new value and is sent, while a null text
         // means no change and is left out.
         EXPECT_TRUE(r.has_name());
         // Type 0 is left out here although createGroup sends it. The permission, also passed as
         // 0, is dropped in the same way, whereas the 3 for scope goes through.
         EXPECT_FALSE(r.has_type());
         EXPECT_EQ(r.scope(), 3u);
         EXPECT_FALSE(r.has_province() || r.has_permission() || r.has_remark());
       }},
      {"confirmInviteJoinGroup",
       [](uint32_t* n) { return confirmInviteJoinGroup(n, "g9", "bob", 1); }, 40,
       [](const std::string& p) {
         const auto r = sentRecord<ConfirmInviteJoinGroupInner>(p);
         EXPECT_EQ(r.groupid(), "g9");
         EXPECT_EQ(r.invitor(), "bob");
       }},
      {"searchPublicGroups", [](uint32_t* n) { return searchPublicGroups(n, 1, "chat"); }, 41,
       [](const std::string& p) { EXPECT_EQ(sentRecord<SearchGroupsInner>(p).keywords(), "chat"); }},
      {"queryGroupMembers", [](uint32_t* n) { return queryGroupMembers(n, "g9", "", 10); }, 42,
       [](const std::string& p) {
         const auto r = sentRecord<GetGroupMembersInner>(p);
         EXPECT_EQ(r.groupid(), "g9") << "the group first";
         EXPECT_EQ(r.username(), "alice");
         // As with the own groups, an empty border member asks for the first page and is not sent.
         EXPECT_FALSE(r.has_bordermember());
       }},
      {"deleteGroupMember", [](uint32_t* n) { return deleteGroupMember(n, "g9", "bob"); }, 43,
       [](const std::string& p) {
         const auto r = sentRecord<DeleteGroupMemberInner>(p);
         // The call takes a single account but the record holds a list, so the account goes as a
         // list of one.
         ASSERT_EQ(r.members_size(), 1);
         EXPECT_EQ(r.members(0), "bob");
       }},
      {"queryGroupMemberCard", [](uint32_t* n) { return queryGroupMemberCard(n, "g9", "bob"); }, 44,
       [](const std::string& p) {
         const auto r = sentRecord<QueryGroupMemberCardInner>(p);
         EXPECT_EQ(r.member(), "bob") << "the member first, unlike the arguments";
         EXPECT_EQ(r.groupid(), "g9");
       }},
      {"modifyMemberCard",
       [](uint32_t* n) { return modifyMemberCard(n, "bob", "Bob", "", nullptr, nullptr, "g9"); }, 45,
       [](const std::string& p) {
         const auto r = sentRecord<ModifyMemberCardInner>(p);
         // The group is the last argument of this call but must still land in groupid; mixing it
         // up with the member would compile, as both are plain texts.
         EXPECT_EQ(r.groupid(), "g9");
         EXPECT_EQ(r.memberid(), "bob");
         // The empty phone number is sent and the null mail address is not, the same distinction
         // modifyGroup makes for its texts.
         EXPECT_TRUE(r.has_tel());
         EXPECT_FALSE(r.has_mail());
       }},
      {"setGroupMessageRule", [](uint32_t* n) { return setGroupMessageRule(n, "g9", 2, 1); }, 46,
       [](const std::string& p) {
         const auto r = sentRecord<SetGroupMessageRuleInner>(p);
         EXPECT_EQ(r.isnotice(), 2u);
         EXPECT_EQ(r.ispushapns(), 1u);
       }},
      {"setGroupMemberRole", [](uint32_t* n) { return setGroupMemberRole(n, "g9", "bob", 3); }, 74,
       [](const std::string& p) { EXPECT_EQ(sentRecord<SetGroupMemberRoleInner>(p).role(), 3u); }},
  };
  // The rows hold lambdas, so building the table sends nothing; the requests go out in expectSent,
  // after the login.
  loggedIn();
  expectSent(cases);
}

TEST_F(GroupAnswerTest, RefusalsComeBackAsResultsAndSendNothing) {
  static const char* const kInvited[] = {"bob"};
  // Each row spoils one required argument and leaves the others usable, so a refusal can be traced
  // to that argument. Null and empty texts both occur as the bad value, and the member list is
  // tried both as null with count 1 and as a valid list with count 0.
  const std::vector<RefusedCase> cases = {
      {"createGroup without a name",
       [](uint32_t* n) { return createGroup(n, "", 1, "", "", 0, "", 0, 0, "", false); }},
      {"dismissGroup", [](uint32_t* n) { return dismissGroup(n, nullptr); }},
      {"quitGroup", [](uint32_t* n) { return quitGroup(n, ""); }},
      {"joinGroup", [](uint32_t* n) { return joinGroup(n, "", "r"); }},
      {"confirmJoinGroup without a member", [](uint32_t* n) { return confirmJoinGroup(n, "g", "", 1); }},
      {"inviteJoinGroup without members", [](uint32_t* n) { return inviteJoinGroup(n, "g", "", nullptr, 1, 1); }},
      {"inviteJoinGroup with count 0", [](uint32_t* n) { return inviteJoinGroup(n, "g", "", kInvited, 0, 1); }},
      {"confirmInviteJoinGroup", [](uint32_t* n) { return confirmInviteJoinGroup(n, "g", nullptr, 1); }},
      {"getGroupDetail", [](uint32_t* n) { return getGroupDetail(n, ""); }},
      {"modifyGroup", [](uint32_t* n) { return modifyGroup(n, nullptr, "n", 1, "", "", 1, "", 1, ""); }},
      {"queryGroupMembers", [](uint32_t* n) { return queryGroupMembers(n, "", "", 10); }},
      {"deleteGroupMember", [](uint32_t* n) { return deleteGroupMember(n, "g", ""); }},
      {"queryGroupMemberCard", [](uint32_t* n) { return queryGroupMemberCard(n, "", "bob"); }},
      {"modifyMemberCard", [](uint32_t* n) { return modifyMemberCard(n, "bob", "", "", "", "", ""); }},
      {"forbidMemberSpeak", [](uint32_t* n) { return forbidMemberSpeak(n, "g", nullptr, 1); }},
      {"setGroupMessageRule", [](uint32_t* n) { return setGroupMessageRule(n, "", 1, 1); }},
      {"setGroupMemberRole", [](uint32_t* n) { return setGroupMemberRole(n, "g", "", 2); }},
  };
  expectRefused(cases);
}

TEST_F(GroupAnswerTest, EachAnswerReachesItsSlotWithItsJson) {
  // Carries a single field to show that absent fields are left out of the JSON and not written
  // with defaults. The flag value 2 comes out as false, and the 1 in the next record as true.
  auto onlyDiscussFlag = std::make_shared<GetGroupDetailRespInner>();
  onlyDiscussFlag->set_isdiscuss(2);
  auto detail = std::make_shared<GetGroupDetailRespInner>();
  detail->set_owner("alice");
  detail->set_name("g");
  detail->set_type(1);
  // The length is given because a plain literal would end at the zero byte. The bytes 72 00 78
  // (hex) become "cgB4" in Base64, so a remark with a zero inside survives as JSON text.
  detail->set_remark(std::string("r\0x", 3));
  detail->set_numbers(2);
  detail->set_createdate("2016-03-01");
  detail->set_isdiscuss(1);
  auto created = std::make_shared<CreateGroupRespInner>();
  created->set_groupid("g000042");
  auto own = std::make_shared<GetOwnerGroupsRespInner>();
  // The pointer refers to an element owned by own, as do hit and bob for their records, so none of
  // them is deleted here.
  GroupSimpleInfo* first = own->add_groups();
  first->set_groupid("g1");
  first->set_owner("alice");
  // The discussion flag is not set on this entry, yet the expected JSON shows "isDiscuss":false: a
  // listed group always states it, as a false default.
  first->set_numbers(3);
  first->set_createdate("d");
  auto found = std::make_shared<SearchGroupsRespInner>();
  GroupSearchInfo* hit = found->add_groups();
  hit->set_groupid("g2");
  hit->set_declared("hi");
  hit->set_scope(1);
  hit->set_numbers(4);
  auto members = std::make_shared<GetGroupMembersRespInner>();
  members->set_groupid("g1");
  GroupMemberInner* bob = members->add_members();
  bob->set_member("bob");
  bob->set_nickname("Bob");
  bob->set_role(3);
  // The fields are set in a different order from the expected JSON, which shows that the output
  // order is fixed by the core. The remark stays readable in a card, whereas the group detail
  // encodes it in Base64.
  auto card = std::make_shared<QueryGroupMemberCardRespInner>();
  card->set_sex(1);
  card->set_remark("plain");
  card->set_member("bob");
  card->set_display("Bob");
  card->set_groupid("g1");
  card->set_speakstate(2);
  // A row gives the message type, the record the service answers with, the request, the slot and
  // the expected text. Not every answer is JSON: a new group yields its bare id, and a record
  // without an id or without any groups yields an empty text.
  const std::vector<AnswerCase> cases = {
      {"a detail with one flag", 36, onlyDiscussFlag, [](uint32_t* n) { return getGroupDetail(n, "g"); },
       kGroupDetailSlot, R"({"isDiscuss":false})"},
      {"a detail", 36, detail, [](uint32_t* n) { return getGroupDetail(n, "g"); }, kGroupDetailSlot,
       R"({"createdate":"2016-03-01","name":"g","owner":"alice","type":1,"remark":"cgB4","numbers":2,"isDiscuss":true})"},
      {"a new group", 30, created,
       [](uint32_t* n) { return createGroup(n, "g", 1, "", "", 0, "", 0, 0, "", false); },
       kCreateGroupSlot, "g000042"},
      {"a new group without its id", 30, std::make_shared<CreateGroupRespInner>(),
       [](uint32_t* n) { return createGroup(n, "g", 1, "", "", 0, "", 0, 0, "", false); },
       kCreateGroupSlot, ""},
      {"own groups", 37, own, [](uint32_t* n) { return queryOwnGroups(n, "", 20, 0); }, kOwnGroupsSlot,
       R"({"groups":[{"groupId":"g1","owner":"alice","numbers":3,"createdate":"d","isDiscuss":false}]})"},
      {"no own groups", 37, std::make_shared<GetOwnerGroupsRespInner>(),
       [](uint32_t* n) { return queryOwnGroups(n, "", 20, 0); }, kOwnGroupsSlot, ""},
      {"a search", 41, found, [](uint32_t* n) { return searchPublicGroups(n, 1, "k"); }, kSearchGroupsSlot,
       R"({"groups":[{"groupId":"g2","declared":"hi","scope":1,"numbers":4}]})"},
      {"members", 42, members, [](uint32_t* n) { return queryGroupMembers(n, "g1", "", 20); },
       kGroupMembersSlot,
       R"({"groupid":"g1","members":[{"nickName":"Bob","member":"bob","role":3}]})"},
      {"a member card", 44, card, [](uint32_t* n) { return queryGroupMemberCard(n, "g1", "bob"); },
       kMemberCardSlot,
       R"({"display":"Bob","groupid":"g1","member":"bob","remark":"plain","speakState":2,"sex":1})"},
  };
  loggedIn();
  expectAnswers(cases);
}

TEST_F(GroupAnswerTest, ARefusedRequestReachesItsSlotWithItsCodeAndNoText) {
  loggedIn();
  // The refusal is set up before the request is made, so the service has it ready when the message
  // of type 36 arrives.
  service_->answer(36, 570001, std::make_shared<GetGroupDetailRespInner>());
  uint32_t clientNo = 0;
  // The call still returns 0, because the request itself was sent; the service's refusal arrives
  // later as the code in the slot.
  ASSERT_EQ(getGroupDetail(&clientNo, "gone"), 0);
  // Even though the service attached a record, a code other than 200 has to leave the text empty.
  EXPECT_EQ(answerText(kGroupDetailSlot, clientNo, 570001), "");
}

// Plays one group's life from both sides: alice acts through the core under test, bob through a
// separate peer client that exchanges raw records with the same service. The steps depend on each
// other, since each one reads the state the previous ones left in the group table.
TEST_F(GroupTableTest, TwoClientsCreateJoinListAndDismissAGroup) {
  loggedIn();
  uint32_t createNo = 0;
  ASSERT_EQ(createGroup(&createNo, "hikers", 1, "", "", 0, "weekends", 1, 0, "", false), 0);
  // The service chooses the id, so every later request and expected text has to be built from this
  // value.
  const std::string groupId = answerText(kCreateGroupSlot, createNo, 200);
  ASSERT_FALSE(groupId.empty());

  loopback::LoopbackPeerClient bob;
  ASSERT_EQ(bob.login(service_->port(), kAppId, kPeer, "bob-token"), 200u);
  JoinGroupInner join;
  join.set_useracc(kPeer);
  join.set_groupid(groupId);
  // Type 33 is the same join message that the core sends for joinGroup, so the service handles bob
  // as it would another core.
  const auto joined = bob.request(33, join);
  // Stops here when no answer came, because the next line dereferences it.
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->errorcode(), 200u);

  uint32_t membersNo = 0;
  ASSERT_EQ(queryGroupMembers(&membersNo, groupId.c_str(), "", 20), 0);
  // The raw literal ends in a quote that opens the id, and the next one begins with the quote that
  // closes it. The creator is listed with role 1 and the member who joined with role 3.
  EXPECT_EQ(compact(answerText(kGroupMembersSlot, membersNo, 200)),
            R"({"groupid":")" + groupId +
                R"(","members":[{"member":"alice","role":1},{"member":"bob","role":3}]})");
  uint32_t detailNo = 0;
  ASSERT_EQ(getGroupDetail(&detailNo, groupId.c_str()), 0);
  // The count of 2 includes the owner. The creation time reads 10:00:00, eight hours ahead of the
  // 02:00:00 UTC at which the virtual clock starts, so it must not be compared with kStart
  // directly.
  EXPECT_EQ(compact(answerText(kGroupDetailSlot, detailNo, 200)),
            R"({"createdate":"2016-03-01 10:00:00","declared":"weekends","name":"hikers",)"
            R"("owner":"alice","type":1,"numbers":2,"permission":1,"isDiscuss":false})");
  uint32_t ownNo = 0;
  ASSERT_EQ(queryOwnGroups(&ownNo, "", 20, 0), 0);
  EXPECT_EQ(compact(answerText(kOwnGroupsSlot, ownNo, 200)),
            R"({"groups":[{"groupId":")" + groupId +
                R"(","name":"hikers","owner":"alice","permission":1,"numbers":2,)"
                R"("createdate":"2016-03-01 10:00:00","isDiscuss":false}]})");

  // Only the owner dismisses it.
  DismissGroupInner dismiss;
  // Names bob as the one who dismisses; he is a member by now, so the refusal is due to his role
  // and not to his being a stranger.
  dismiss.set_username(kPeer);
  dismiss.set_groupid(groupId);
  const auto refused = bob.request(31, dismiss);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->errorcode(), loopback::LoopbackGroups::kNotAllowedCode);
  uint32_t dismissNo = 0;
  // Comes after the refused attempt, so its success also shows that bob's request left the group
  // in place.
  ASSERT_EQ(dismissGroup(&dismissNo, groupId.c_str()), 0);
  // A dismissal has no text to deliver, so the complete recorded call is compared: slot 27, the
  // client number and 200.
  EXPECT_TRUE(clientGets(std::to_string(kDismissGroupSlot) + "(" + std::to_string(dismissNo) + ",200)"));
  // Looks into the service's table directly, as the client's answer alone would not prove that the
  // members were removed.
  EXPECT_TRUE(groups_->members(groupId).empty());

  GetGroupDetailInner detail;
  detail.set_groupid(groupId);
  // Asked through bob, which shows that the group is gone for the other member as well as for its
  // owner.
  const auto gone = bob.request(36, detail);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->errorcode(), loopback::LoopbackGroups::kNoSuchGroupCode);
  uint32_t ownAfterNo = 0;
  ASSERT_EQ(queryOwnGroups(&ownAfterNo, "", 20, 0), 0);
  // A successful answer with an empty list reaches the client as an empty text, not as a JSON
  // object with an empty array.
  EXPECT_EQ(answerText(kOwnGroupsSlot, ownAfterNo, 200), "") << "no group left";
}

}  // namespace

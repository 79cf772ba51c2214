// Group operations of the message manager over the core and the loopback service's group table:
// checks, what goes out, answers, paging, and the group notices the service sends.

#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVGroup.h"
#include "KRTiPhoneSDK/QVGroupNoticeMessage.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/json.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/QVprotobuf/group/CreateGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/GetGroupMembers.pb.h"
#include "servicecore/source/QVprotobuf/group/GetOwnerGroups.pb.h"
#include "servicecore/source/QVprotobuf/group/GetOwnerGroupsResp.pb.h"
#include "servicecore/source/QVprotobuf/group/InviteJoinGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/ModifyGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/SearchGroups.pb.h"
#include "servicecore/source/QVprotobuf/group/SetGroupMessagRule.pb.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "tests/KRTiPhoneSDK/message_fixture.h"
#include "tests/servicecore/loopback/LoopbackGroups.h"

namespace {

// Envelope types of the two paged requests. The tests use both to pick frames out of the service's
// log, and this one also to script the service's own answers.
constexpr uint32_t kOwnGroupsType = 37;
constexpr uint32_t kGroupMembersType = 42;

// Records notices in arrival order. Nothing is cleared here, so a test that wants the outcome of
// one command has to empty the vector first, as GroupNotices::notice does.
class GroupListener : public MessageListener {
 public:
  void onReceiveGroupNoticeMessage(const std::shared_ptr<QVGroupNoticeMessage>& notice) override {
    groupNotices.push_back(notice);
  }
  std::vector<std::shared_ptr<QVGroupNoticeMessage>> groupNotices;
};

class Groups : public ManagerRequestTest {
 protected:
  // The base set-up runs first because the group table is built from *service_ and *comm_, which
  // must exist by then.
  void SetUp() override {
    ManagerRequestTest::SetUp();
    groups_ = std::make_unique<loopback::LoopbackGroups>(*service_, *comm_);
    groupListener_ = foundation::make<GroupListener>();
    facade().setDelegate(groupListener_);
  }
  // The table is released last, so whatever the base tear-down still runs on the service finds it
  // alive.
  void TearDown() override {
    ManagerRequestTest::TearDown();
    groups_.reset();
  }

  // Group requests of `type` that reached the service, decoded.
  template <class Record>
  std::vector<Record> sent(uint32_t type) const {
    // The list is rebuilt from the service's whole log on every call, so counts add up over a
    // test: four own-group pages followed by one more query read as 5.
    std::vector<Record> records;
    for (const auto& frame : service_->frames()) {
      // An undecoded frame is skipped before its envelope is looked at.
      if (!frame.decoded || frame.envelope.type() != type) continue;
      Record record;
      qvproto::decodePayload(record, frame.envelope.payload(), frame.envelope.plainlen());
      records.push_back(record);
    }
    return records;
  }
  // Counts by type range, both ends included, so a check for "nothing went out" need not name each
  // request. The group types used in these tests, from 30 to 46, all fall inside it.
  std::size_t groupRequestsSeen() const {
    std::size_t count = 0;
    for (const auto& frame : service_->frames()) {
      if (frame.decoded && frame.envelope.type() >= 30 && frame.envelope.type() <= 74) ++count;
    }
    return count;
  }
  // Sets the name alone. The group has no id until a create answer fills it in, which is what the
  // modify check without an id relies on.
  static std::shared_ptr<QVGroup> groupNamed(const std::string& name) {
    auto group = foundation::make<QVGroup>();
    group->setName(name);
    return group;
  }
  // A group of kAccount's, made through the manager; its id.
  std::string create(const std::string& name) {
    // A full round trip, so the caller logs in first. The answer's first object is the group that
    // was passed in, now carrying the id the service gave it.
    manager().createGroup(groupNamed(name), one());
    return held<std::shared_ptr<QVGroup>>(answer().first)->groupId();
  }

  std::unique_ptr<loopback::LoopbackGroups> groups_;
  std::shared_ptr<GroupListener> groupListener_;
};

// Each row makes one call that must fail a local check, and a shared loop then tests the delay,
// the code, the text and, where given, the objects handed back.
TEST_F(Groups, FailedChecksAnswerHalfASecondLaterWithTheirObjectsAndSendNothing) {
  logIn();
  // Kept in a variable because its row compares pointers: the completion must get this very group
  // back, not a copy.
  const auto heart = groupNamed("I \u2665 you");
  auto badDeclared = groupNamed("group");
  badDeclared->setDeclared("ok \u2665");
  auto badPlace = groupNamed("group");
  // The space between the two words is what gets refused; a single word such as "Guangdong" passes
  // in the next test.
  badPlace->setProvince("New York");
  auto noId = groupNamed("group");
  auto emptyMatch = foundation::make<QVGroupMatch>();
  const std::vector<std::string> nobody;
  // A row whose objects entry is null has just its code and text compared.
  const struct {
    const char* name;
    std::function<void()> call;
    int64_t code;
    const char* text;
    std::function<void(const ManagerResult&)> objects;
  } cases[] = {
      {"empty name", [&] { manager().createGroup(groupNamed(""), one()); }, 170002, "群组名称为空", nullptr},
      {"heart in the name", [&] { manager().createGroup(heart, one()); }, 170012, "名称有非法字符",
       [&](const ManagerResult& r) {
         EXPECT_EQ(held<std::shared_ptr<QVGroup>>(r.first), heart);
         // A successful create turns an unset type into 1, so a 0 here shows that no default was
         // filled in before the check failed.
         EXPECT_EQ(heart->type(), 0) << "a failed check leaves the group as it was";
       }},
      {"heart in the announcement", [&] { manager().createGroup(badDeclared, one()); }, 170012, "公告有非法字符", nullptr},
      {"two words as province", [&] { manager().createGroup(badPlace, one()); }, 170012, "省份或城市有非法字符", nullptr},
      {"modify without id", [&] { manager().modifyGroup(noId, one()); }, 170002, "群组ID或名字为空", nullptr},
      {"dismiss without id", [&] { manager().deleteGroup("", one()); }, 170002, "群组ID为空", nullptr},
      {"search without keywords", [&] { manager().searchPublicGroups(emptyMatch, one()); }, 170002, "检索内容为空",
       [&](const ManagerResult& r) {
         // The match object is not handed back for this failure, and its search type still reads
         // 2, the value it has without being set.
         EXPECT_FALSE(r.first.has_value());
         EXPECT_EQ(emptyMatch->searchType(), 2u);
       }},
      {"invite nobody", [&] { manager().inviteJoinGroup("g1", "", nobody, 1, two()); }, 170002, "群组ID或成员为空",
       [&](const ManagerResult& r) {
         EXPECT_EQ(held<std::string>(r.first), "g1");
         // The empty list itself comes back, so the second object has a value even though nobody
         // was named.
         ASSERT_TRUE(r.second.has_value());
         EXPECT_TRUE(held<std::vector<std::string>>(r.second).empty());
       }},
      {"answer an invitation without inviter", [&] { manager().ackInviteJoinGroupRequest("g1", "", 1, one()); }, 170002,
       "群组ID或邀请者为空", nullptr},
      {"role without group", [&] { manager().setGroupMemberRole("", kPeer, 2, two()); }, 170002, "群组id为空",
       [&](const ManagerResult& r) {
         // An empty id comes back as no object at all rather than as an empty string, while the
         // other argument keeps its place. The row without a member shows the same the other way
         // round.
         EXPECT_FALSE(r.first.has_value());
         EXPECT_EQ(held<std::string>(r.second), kPeer);
       }},
      {"role without member", [&] { manager().setGroupMemberRole("g1", "", 2, two()); }, 170002, "成员id为空",
       [&](const ManagerResult& r) {
         EXPECT_EQ(held<std::string>(r.first), "g1");
         EXPECT_FALSE(r.second.has_value());
       }},
      {"card without member", [&] { manager().queryMemberCard("", "g1", one()); }, 170002, "群组ID或成员为空", nullptr},
  };
  // Taken after login, so the comparison at the end sees just what the calls below add.
  const std::size_t before = groupRequestsSeen();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.call();
    // Work the call has posted runs before the clock moves, so the delay is measured from the call
    // itself.
    h().runUntilIdle();
    // After 0.499 s the result must still be pending, and the next 0.001 s completes the half
    // second. An early answer breaks the first check and a late one the second.
    h().advance(0.499);
    EXPECT_TRUE(results_.empty());
    h().advance(0.001);
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_EQ(results_[0].code, c.code);
    EXPECT_EQ(results_[0].text, c.text);
    if (c.objects) c.objects(results_[0]);
    // The next row begins by expecting no results, so this row's must go.
    results_.clear();
  }
  // Without a completion an invalid request does nothing at all.
  manager().createGroup(groupNamed(""), nullptr);
  // Gives a request time to leave if one was made. The count after it covers all the rows above as
  // well as the call without a completion.
  settle();
  EXPECT_EQ(groupRequestsSeen(), before);
}

TEST_F(Groups, CreateCutsAndFillsDefaultsOnTheCallersGroupModifySendsItAsItStands) {
  logIn();
  std::string name;
  for (int i = 0; i < 30; ++i) name += "群、";  // 60 units, the ideographic comma allowed
  auto group = groupNamed(name);
  // One character more than the 200 that are kept, so the cut shows at its boundary.
  group->setDeclared(std::string(201, 'd'));
  group->setProvince("Guangdong");
  manager().createGroup(group, one());
  const auto created = answer();
  EXPECT_EQ(created.code, 200);
  // Pointer equality again: the cuts and defaults checked below are made on the caller's own
  // object.
  EXPECT_EQ(held<std::shared_ptr<QVGroup>>(created.first), group);
  EXPECT_FALSE(group->groupId().empty());
  // The limit counts characters, not bytes. Each of the 60 characters takes 3 bytes in UTF-8, so
  // the size is 180 and 180 / 60 * 50 = 150 bytes, which is exactly 50 characters.
  EXPECT_EQ(group->name(), name.substr(0, name.size() / 60 * 50));
  EXPECT_EQ(group->declared(), std::string(200, 'd'));
  // None of the three was set by the test, and the type starts at 0, so these values come from
  // createGroup.
  EXPECT_EQ(group->type(), 1);
  EXPECT_EQ(group->scope(), 1u);
  EXPECT_EQ(group->mode(), 1u);
  const auto createSent = sent<CreateGroupInner>(30);
  ASSERT_EQ(createSent.size(), 1u);
  EXPECT_EQ(createSent[0].name(), group->name());
  EXPECT_EQ(createSent[0].type(), 1u);
  EXPECT_EQ(createSent[0].permission(), 1u);

  // Saved before the rename, because the detail answer further down is expected to carry the name
  // given at creation.
  const std::string createdName = group->name();
  // Create would turn a 0 into 1. Modify must let it through, which the sent record proves with
  // type 0.
  group->setType(0);
  group->setName("renamed");
  manager().modifyGroup(group, one());
  EXPECT_EQ(answer().code, 200);
  const auto modifySent = sent<ModifyGroupInner>(39);
  ASSERT_EQ(modifySent.size(), 1u);
  EXPECT_EQ(modifySent[0].type(), 0u);
  EXPECT_EQ(modifySent[0].name(), "renamed");

  // The detail answer names the group; the id is the one asked for.
  manager().getGroupDetail(group->groupId(), one());
  const auto detail = held<std::shared_ptr<QVGroup>>(answer().first);
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->groupId(), group->groupId());
  EXPECT_EQ(detail->name(), createdName);
  EXPECT_EQ(detail->owner(), kAccount);
  EXPECT_TRUE(detail->isNotice()) << "an answer without the flag reads as on";
}

TEST_F(Groups, AnswersFinishWithTheRequestsObjects) {
  logIn();
  const std::string id = create("team");
  const std::vector<std::string> invited = {kPeer, "carol"};
  manager().inviteJoinGroup(id, "come", invited, 1, two());
  auto result = answer();
  EXPECT_EQ(result.code, 200);
  EXPECT_EQ(held<std::string>(result.first), id);
  EXPECT_EQ(held<std::vector<std::string>>(result.second), invited);
  // The creator is the first member and the invited follow in the order of the request.
  EXPECT_EQ(groups_->members(id), (std::vector<std::string>{kAccount, kPeer, "carol"}));

  manager().deleteGroupMember(id, "carol", two());
  result = answer();
  EXPECT_EQ(result.code, 200);
  EXPECT_EQ(held<std::string>(result.second), "carol");

  manager().queryMemberCard(kPeer, id, one());
  const auto card = held<std::shared_ptr<QVGroupMember>>(answer().first);
  ASSERT_TRUE(card);
  EXPECT_EQ(card->memberId(), kPeer);
  EXPECT_EQ(card->groupId(), id);
  EXPECT_EQ(card->display(), kPeer);
  EXPECT_EQ(card->role(), 3);
  EXPECT_EQ(card->speakStatus(), 1) << "absent speaking status reads as 1";

  // Sets keywords and nothing else, so the search type 2 seen in the sent record is the match
  // object's default. "tea" finds the group "team" by part of its name.
  auto match = foundation::make<QVGroupMatch>();
  match->setKeywords("tea");
  manager().searchPublicGroups(match, one());
  const auto found = held<std::vector<std::shared_ptr<QVGroup>>>(answer().first);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->groupId(), id);
  EXPECT_EQ(sent<SearchGroupsInner>(41).at(0).searchtype(), 2u);

  // Both directions are tried because the wire does not use 0 and 1: on is sent as 1 and off as 2.
  for (const bool on : {true, false}) {
    auto option = foundation::make<QVGroupOption>();
    option->setGroupId(id);
    option->setIsNotice(on);
    option->setIsPushAPNS(on);
    manager().setGroupMessageOption(option, one());
    result = answer();
    EXPECT_EQ(result.code, 200);
    EXPECT_EQ(held<std::string>(result.first), id);
    // The log still holds the rule from the previous round, so the newest record is the one to
    // read.
    const auto rule = sent<SetGroupMessageRuleInner>(46).back();
    EXPECT_EQ(rule.isnotice(), on ? 1u : 2u);
    EXPECT_EQ(rule.ispushapns(), on ? 1u : 2u);
  }

  // Confirm codes: 2 stays 2, anything else is 1.
  for (const int64_t confirm : {0, 2, 5}) {
    // No completion is passed, so there is no result to wait for; the wait below watches the
    // service's log instead.
    manager().inviteJoinGroup(id, "", std::vector<std::string>{"dave"}, confirm, nullptr);
  }
  // Four is the invitation sent at the start of the test plus these three. Index 0 is therefore
  // the old one, and indexes 1 to 3 belong to confirm codes 0, 2 and 5.
  ASSERT_TRUE(h().pumpUntil([&] { return sent<InviteJoinGroupInner>(35).size() == 4; }, 5));
  const auto invitations = sent<InviteJoinGroupInner>(35);
  EXPECT_EQ(invitations[1].confirm(), 1u);
  EXPECT_EQ(invitations[2].confirm(), 2u);
  EXPECT_EQ(invitations[3].confirm(), 1u);

  // The service's refusal reaches the completion with the request's objects.
  manager().joinGroup("g-none", "", one());
  result = answer();
  EXPECT_EQ(result.code, loopback::LoopbackGroups::kNoSuchGroupCode);
  EXPECT_EQ(held<std::string>(result.first), "g-none");
  manager().getGroupDetail("g-none", one());
  // A refused detail query still hands over a group object, with the id that was asked for and no
  // name, so a completion can tell which group it was about.
  const auto missing = held<std::shared_ptr<QVGroup>>(answer().first);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->groupId(), "g-none");
  EXPECT_TRUE(missing->name().empty());
}

// Forty-five entries make two full pages of 20 and a short one of 5, which shows how the walk goes
// on after a full page and after a short one.
TEST_F(Groups, WholeListQueriesCollectEveryPageIntoOneCompletion) {
  logIn();
  std::vector<std::shared_ptr<QVGroup>> made;
  for (int i = 0; i < 45; ++i) {
    made.push_back(groupNamed("g" + std::to_string(i)));
    manager().createGroup(made.back(), one());
  }
  // The creates were started without waiting for each other, so all their results are collected
  // here and dropped before the query.
  ASSERT_TRUE(h().pumpUntil([&] { return results_.size() == 45; }, 10));
  results_.clear();
  std::vector<std::string> ids;
  // The ids are read after the answers, since that is when the groups have them.
  for (const auto& group : made) ids.push_back(group->groupId());
  manager().queryOwnGroups(one());
  const auto groups = held<std::vector<std::shared_ptr<QVGroup>>>(answer().first);
  ASSERT_EQ(groups.size(), 45u);
  for (std::size_t i = 0; i < groups.size(); ++i) EXPECT_EQ(groups[i]->groupId(), ids[i]);
  const auto asked = sent<GetOwnerGroupsInner>(kOwnGroupsType);
  // Pages of 20, 20 and 5 are followed by a fourth request: a short page does not end the walk, an
  // empty one does. Each border is the last id received so far, at index 19, 39 and 44, and the
  // first request carries none.
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_FALSE(asked[0].has_bordergroupid());
  EXPECT_EQ(asked[1].bordergroupid(), ids[19]);
  EXPECT_EQ(asked[2].bordergroupid(), ids[39]);
  EXPECT_EQ(asked[3].bordergroupid(), ids[44]);
  EXPECT_EQ(asked[0].pagesize(), 20u);

  // One page only, whatever its size.
  manager().queryOwnGroupsWithBoarder(ids[4], 5, one());
  const auto page = held<std::vector<std::shared_ptr<QVGroup>>>(answer().first);
  ASSERT_EQ(page.size(), 5u);
  // The border itself is left out of the page: asking from ids[4] starts at ids[5].
  EXPECT_EQ(page[0]->groupId(), ids[5]);
  // The four requests of the whole-list query plus this one. A full page of 5 did not lead to
  // another request.
  EXPECT_EQ(sent<GetOwnerGroupsInner>(kOwnGroupsType).size(), 5u);

  // Members: 45 in pages of 20, 20 and 5.
  std::vector<std::string> invited;
  // Forty-four invited and the creator make 45 members. Starting at 100 keeps the ids, m100 to
  // m143, equally long.
  for (int i = 0; i < 44; ++i) invited.push_back("m" + std::to_string(100 + i));
  manager().inviteJoinGroup(ids[0], "", invited, 1, two());
  // Takes the invitation's result away, so that the next answer() is the one to the member query.
  answer();
  manager().queryGroupMembers(ids[0], two());
  const auto result = answer();
  EXPECT_EQ(held<std::string>(result.first), ids[0]);
  const auto members = held<std::vector<std::shared_ptr<QVGroupMember>>>(result.second);
  ASSERT_EQ(members.size(), 45u);
  EXPECT_EQ(members[0]->memberId(), kAccount);
  EXPECT_EQ(members[44]->memberId(), invited.back());
  const auto memberPages = sent<GetGroupMembersInner>(kGroupMembersType);
  ASSERT_EQ(memberPages.size(), 4u);
  // The creator is member 0, so member i is invited[i - 1]. The first page ends with member 19,
  // which is invited[18].
  EXPECT_EQ(memberPages[1].bordermember(), invited[18]);
}

TEST_F(Groups, PagingEndsWithAFailureOrAPageThatBringsNothingNew) {
  logIn();
  // A service whose second answer fails, then one that repeats its first page for ever.
  int answered = 0;
  bool repeat = false;
  // Takes over this request type from the group table for the rest of the test. The flags are
  // captured by reference, so the test switches its behaviour between the two queries.
  service_->on(kOwnGroupsType, [&](loopback::LoopbackLink& link, const MsgLiteInner& request) {
    ++answered;
    if (!repeat && answered == 2) {
      link.reply(request, 520099);
      return;
    }
    GetOwnerGroupsRespInner page;
    // The border is ignored and each page is g100 to g119, so a second page brings nothing new.
    for (int i = 0; i < 20; ++i) page.add_groups()->set_groupid("g" + std::to_string(100 + i));
    link.reply(request, 200, &page);
  });
  manager().queryOwnGroupsWith(3, one());
  auto result = answer();
  EXPECT_EQ(result.code, 520099);
  // A failure on a later page does not lose what came before: the 20 groups of the first page are
  // handed over with the error code.
  EXPECT_EQ(held<std::vector<std::shared_ptr<QVGroup>>>(result.first).size(), 20u);
  // The last request is the one for the second page, so the group type is repeated when paging
  // goes on.
  EXPECT_EQ(sent<GetOwnerGroupsInner>(kOwnGroupsType).back().grouptype(), 3u);

  repeat = true;
  answered = 0;
  manager().queryOwnGroups(one());
  result = answer();
  EXPECT_EQ(result.code, 200);
  // The repeated page is still appended, 20 + 20 = 40, and then ends the walk as a success. The
  // count of 2 shows that no third page was asked for.
  EXPECT_EQ(held<std::vector<std::shared_ptr<QVGroup>>>(result.first).size(), 40u);
  EXPECT_EQ(answered, 2);
}

TEST_F(Groups, ANameThatIsNoUtf8CostsOnlyItsOwnCharactersAndPagingGoesOn) {
  logIn();
  // Names other users set reach the core as bytes; one of them is not UTF-8.
  int answered = 0;
  service_->on(kOwnGroupsType, [&](loopback::LoopbackLink& link, const MsgLiteInner& request) {
    GetOwnerGroupsRespInner page;
    // Pages of 20, 3 and 0 groups, so the bad name sits on a page that must be followed by
    // another.
    const int count = answered == 0 ? 20 : answered == 1 ? 3 : 0;
    for (int i = 0; i < count; ++i) {
      auto* group = page.add_groups();
      group->set_groupid("g" + std::to_string(100 + answered * 20 + i));
      // The bytes E9 and FF do not form valid UTF-8 here, while the other names are proper
      // multi-byte text.
      group->set_name(answered == 0 && i == 7 ? std::string("caf\xe9 \xff") : "群" + std::to_string(i));
    }
    // Raised after the page is built, because the page size and the ids both depend on the number
    // of pages already sent.
    ++answered;
    link.reply(request, 200, &page);
  });
  manager().queryOwnGroups(one());
  const auto result = answer();
  EXPECT_EQ(result.code, 200);
  const auto groups = held<std::vector<std::shared_ptr<QVGroup>>>(result.first);
  ASSERT_EQ(groups.size(), 23u);
  // Each byte of the bad name becomes the character with the same number: E9 reads as U+00E9 and
  // FF as U+00FF. The ASCII part is unchanged.
  EXPECT_EQ(groups[7]->name(), "caf\u00e9 \u00ff");
  EXPECT_EQ(groups[8]->name(), "群8") << "the other names keep their characters";
  // Index 22 is the third group of the second page: 100 + 1 * 20 + 2 = 122.
  EXPECT_EQ(groups[22]->groupId(), "g122");
}

// The service's group commands: type-9 records whose user data is the command in Base64.
class GroupNotices : public Groups {
 protected:
  // Delivers one command and returns the last notice it raised, or null if it raised none. Null
  // can be trusted to mean "no notice" because the wait on the version shows that the record was
  // handled.
  std::shared_ptr<QVGroupNoticeMessage> notice(const std::string& command) {
    groupListener_->groupNotices.clear();
    const uint64_t version =
        comm_->deliverRecord("groupsystem", kAccount, 9, "", foundation::base64::encode(command));
    // Delivered records move the local version, notice or not.
    EXPECT_TRUE(h().pumpUntil([&] { return QVShareData::sharedInstance()->version() >= version; }, 5));
    settle();
    return groupListener_->groupNotices.empty() ? nullptr : groupListener_->groupNotices.back();
  }
};

TEST_F(GroupNotices, EveryAuditTypeMapsToItsNoticeKind) {
  logIn();
  // An empty messageType means the command must raise no notice. The kinds do not follow the audit
  // types in order: 1 and 2 change places, as do 7 and 8 after the shift.
  const struct {
    int auditType;
    std::optional<uint64_t> messageType;
  } cases[] = {{1, 2}, {2, 1},  {3, 3},  {4, 0},  {5, 4},  {6, 5},  {7, 7},
               {8, 6}, {9, {}}, {10, 8}, {11, {}}, {12, 9}, {13, 10}, {99, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.auditType);
    // The rows share every field but the audit type, so any difference in the outcome comes from
    // it.
    const auto got = notice(R"({"auditType":)" + std::to_string(c.auditType) +
                            R"(,"groupId":"g7","groupName":"team","member":"carol","admin":"dave","target":1})");
    if (!c.messageType) {
      EXPECT_FALSE(got);
      continue;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(got->messageType(), *c.messageType);
    EXPECT_EQ(got->groupId(), "g7");
    EXPECT_EQ(got->groupName(), "team");
    // This follows from "target":1; the invitation in the next test has no target and is not a
    // discussion.
    EXPECT_TRUE(got->isDiscuss());
    EXPECT_EQ(got->dateCreated(), "2016-03-01 10:00:00");
    // The sender is normally that of the delivered record. For a role change, type 13, it is the
    // command's admin.
    EXPECT_EQ(got->sender(), c.auditType == 13 ? "dave" : "groupsystem");
  }
}

TEST_F(GroupNotices, FieldsFlagsAndQuotes) {
  logIn();
  // The cast gives null for a notice of another class, so the assertion below checks the kind as
  // well as the decoding.
  const auto invite = std::dynamic_pointer_cast<QVInviterMsg>(
      notice(R"({"auditType":2,"member":"carol","confirm":2,"declared":"join us","nickName":"Carol's"})"));
  ASSERT_TRUE(invite) << "a double-quoted command whose text holds an apostrophe is decoded";
  EXPECT_EQ(invite->admin(), "carol");
  // The invitation's confirm is turned into a flag: 2 on the wire reads as 1, and the 1 in the
  // next command reads as 0.
  EXPECT_EQ(invite->confirm(), 1);
  EXPECT_EQ(invite->nickName(), "Carol's");
  EXPECT_FALSE(invite->isDiscuss());

  const auto quoted = std::dynamic_pointer_cast<QVInviterMsg>(notice("{'auditType':2,'member':'carol','confirm':1}"));
  ASSERT_TRUE(quoted) << "a command written with single quotes is decoded";
  EXPECT_EQ(quoted->confirm(), 0);

  const auto propose = std::dynamic_pointer_cast<QVProposerMsg>(notice(R"({"auditType":1,"member":"erin"})"));
  ASSERT_TRUE(propose);
  EXPECT_EQ(propose->proposer(), "erin");
  // The command has no confirm field, and the proposal reads that as 1.
  EXPECT_EQ(propose->confirm(), 1);

  const auto reply = std::dynamic_pointer_cast<QVReplyJoinGroupMsg>(notice(R"({"auditType":7,"admin":"dave","confirm":2})"));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->admin(), "dave");
  // Unlike the invitation's, a reply's confirm code is passed on as it came.
  EXPECT_EQ(reply->confirm(), 2);

  const auto modified = std::dynamic_pointer_cast<QVModifyGroupMsg>(notice(R"({"auditType":10})"));
  ASSERT_TRUE(modified);
  // A missing "ext" gives an empty object rather than a null value, and so does one that is not
  // JSON, so a reader can look up keys without checking first.
  EXPECT_TRUE(modified->modifyDic().is_object());
  EXPECT_TRUE(modified->modifyDic().empty());
  const auto notJson = std::dynamic_pointer_cast<QVModifyGroupMsg>(notice(R"({"auditType":10,"ext":"name="})"));
  ASSERT_TRUE(notJson);
  EXPECT_TRUE(notJson->modifyDic().is_object() && notJson->modifyDic().empty());
  const auto role = std::dynamic_pointer_cast<QVChangeMemberRoleMsg>(
      notice(R"({"auditType":13,"admin":"dave","ext":"{\"role\":2}"})"));
  ASSERT_TRUE(role);
  // Here "ext" is a string that holds JSON of its own, so it is parsed a second time before the
  // role can be read.
  EXPECT_EQ(foundation::intValue(foundation::get(role->roleDic(), "role")), 2);

  // The record still moves the version, which notice() waits for, but nothing reaches the
  // listener.
  EXPECT_FALSE(notice("not json at all"));
}

}  // namespace

namespace {

// Calls the model builders directly on parsed JSON, without a login or a service.
TEST(GroupModels, AnswerFlagsRemarksAndMemberDefaults) {
  // The result is dereferenced unchecked, so each text given to it must be valid JSON.
  const auto parse = [](const char* text) { return *foundation::json::parse(text); };
  // A 2 alone switches a flag off; a missing field, 0 and 1 all read as on. The push flag is read
  // from "apple".
  const struct {
    const char* answer;
    bool isNotice;
    bool isPushAPNS;
  } flags[] = {{R"({})", true, true}, {R"({"isNotice":0,"apple":1})", true, true}, {R"({"isNotice":2,"apple":2})", false, false}};
  for (const auto& c : flags) {
    SCOPED_TRACE(c.answer);
    const auto group = qvGroupOfDetail(parse(c.answer));
    EXPECT_EQ(group->isNotice(), c.isNotice);
    EXPECT_EQ(group->isPushAPNS(), c.isPushAPNS);
  }
  // The remark travels in Base64 and is decoded by the builder; an empty one stays empty.
  const auto remarked = qvGroupOfDetail(
      parse((R"({"remark":")" + foundation::base64::encode("备注 text") + R"(","isDiscuss":true,"type":4})").c_str()));
  EXPECT_EQ(remarked->remark(), "备注 text");
  EXPECT_TRUE(remarked->isDiscuss());
  EXPECT_EQ(remarked->type(), 4);
  EXPECT_TRUE(qvGroupOfDetail(parse(R"({"remark":""})"))->remark().empty());

  const auto bare = qvMemberOfList(parse(R"({"member":"bob","nickName":"Bob"})"));
  // Without a "display" field the nickname is shown. The card further down has both, and there
  // "display" wins.
  EXPECT_EQ(bare->display(), "Bob");
  EXPECT_EQ(bare->role(), 3);
  EXPECT_EQ(bare->speakStatus(), 1);
  EXPECT_EQ(bare->sex(), 1);
  // The default of 3 stands in for a missing role, not for a role of 0.
  EXPECT_EQ(qvMemberOfList(parse(R"({"role":0})"))->role(), 0);
  const auto card = qvMemberOfCard(parse(R"({"member":"x","nickName":"N","display":"D","phone":"1","remark":"r"})"));
  EXPECT_EQ(card->display(), "D");
  EXPECT_TRUE(card->memberId().empty()) << "a card's member is the request's";
  EXPECT_EQ(card->tel(), "1");

  auto option = foundation::make<QVGroupOption>();
  EXPECT_TRUE(option->isNotice() && option->isPushAPNS());
}

}  // namespace

/*
 * Checks that group notices survive the trip through the im_groupnotice table and that the list,
 * count, mark and delete operations pick the right rows. A table of cases pairs a factory for a
 * notice type with a check of that type's own fields, while the round-trip test compares the
 * fields the types share. The remaining tests store small hand-dated sets and read them back
 * through the database object, or through plain SQL where the column value itself matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/chat/store/IMMsgDBAccess.h"
#include "tests/app/chat/store/chat_store_fixture.h"

namespace {

// Fills the fields that are common to the notice types and leaves the type's own fields to the
// caller. The time is an integer here but is handed over as text, so 100 reads back as "100".
template <class T>
std::shared_ptr<T> noticeOf(const std::string& sender, std::int64_t time, const std::string& groupId = "g1") {
  auto notice = foundation::make<T>();
  notice->setSender(sender);
  notice->setGroupId(groupId);
  notice->setGroupName("Hikers");
  notice->setDateCreated(std::to_string(time));
  return notice;
}

// One notice of every kind with every field the kind has, and a check of what reads back.
struct NoticeCase {
  // The number expected from messageType(), both before storing and after reading. It also decides
  // the discussion flag in the round-trip test.
  std::uint64_t type;
  std::function<std::shared_ptr<QVGroupNoticeMessage>()> make;
  // Receives the notice as its base type. The checks that look at a type's own fields cast to a
  // reference, which throws on a wrong type, so a notice rebuilt as another class fails the test
  // instead of being skipped.
  std::function<void(const QVGroupNoticeMessage&)> check;
};

// Cases are built on demand, and make creates a fresh notice when it is called, so no state is
// carried from one case to the next. A new notice type needs an entry here with the next type
// number.
std::vector<NoticeCase> everyNoticeKind() {
  return {
      {0, [] { return noticeOf<QVDismissGroupMsg>("s0", 100); }, [](const QVGroupNoticeMessage&) {}},
      {1,
       [] {
         auto n = noticeOf<QVInviterMsg>("s1", 101);
         n->setAdmin("ad");
         n->setNickName("Nick");
         n->setDeclared("come");
         n->setConfirm(1);
         return n;
       },
       [](const QVGroupNoticeMessage& m) {
         auto& n = dynamic_cast<const QVInviterMsg&>(m);
         EXPECT_EQ(n.admin(), "ad");
         EXPECT_EQ(n.nickName(), "Nick");
         EXPECT_EQ(n.declared(), "come");
         EXPECT_EQ(n.confirm(), 1);
       }},
      {2,
       [] {
         auto n = noticeOf<QVProposerMsg>("s2", 102);
         n->setProposer("pr");
         n->setNickName("Nick");
         n->setDeclared("let me in");
         n->setConfirm(0);
         return n;
       },
       [](const QVGroupNoticeMessage& m) {
         auto& n = dynamic_cast<const QVProposerMsg&>(m);
         EXPECT_EQ(n.proposer(), "pr");
         EXPECT_EQ(n.declared(), "let me in");
         EXPECT_EQ(n.nickName(), "Nick");
       }},
      {3,
       [] {
         auto n = noticeOf<QVJoinGroupMsg>("s3", 103);
         n->setMember("me");
         n->setNickName("Nick");
         n->setDeclared("hello");
         return n;
       },
       [](const QVGroupNoticeMessage& m) {
         auto& n = dynamic_cast<const QVJoinGroupMsg&>(m);
         EXPECT_EQ(n.member(), "me");
         EXPECT_EQ(n.declared(), "hello");
       }},
      {4,
       [] {
         auto n = noticeOf<QVQuitGroupMsg>("s4", 104);
         n->setMember("me");
         n->setNickName("Nick");
         return n;
       },
       [](const QVGroupNoticeMessage& m) { EXPECT_EQ(dynamic_cast<const QVQuitGroupMsg&>(m).nickName(), "Nick"); }},
      {5,
       [] {
         auto n = noticeOf<QVRemoveMemberMsg>("s5", 105);
         n->setMember("me");
         return n;
       },
       [](const QVGroupNoticeMessage& m) { EXPECT_EQ(dynamic_cast<const QVRemoveMemberMsg&>(m).member(), "me"); }},
      {6,
       [] {
         auto n = noticeOf<QVReplyInviteGroupMsg>("s6", 106);
         n->setAdmin("ad");
         n->setMember("me");
         n->setNickName("Nick");
         n->setConfirm(2);
         return n;
       },
       [](const QVGroupNoticeMessage& m) {
         auto& n = dynamic_cast<const QVReplyInviteGroupMsg&>(m);
         EXPECT_EQ(n.admin(), "ad");
         EXPECT_EQ(n.confirm(), 2);
       }},
      {7,
       [] {
         auto n = noticeOf<QVReplyJoinGroupMsg>("s7", 107);
         n->setAdmin("ad");
         n->setMember("me");
         n->setNickName("Nick");
         n->setConfirm(2);
         return n;
       },
       [](const QVGroupNoticeMessage& m) {
         auto& n = dynamic_cast<const QVReplyJoinGroupMsg&>(m);
         EXPECT_EQ(n.admin(), "ad");
         EXPECT_EQ(n.member(), "me");
         EXPECT_EQ(n.nickName(), "Nick");
         EXPECT_EQ(n.confirm(), 2);
       }},
      {8,
       [] {
         auto n = noticeOf<QVModifyGroupMsg>("s8", 108);
         n->setMember("me");
         // A dictionary field has to come back as an equal structured value, not just as some
         // text.
         n->setModifyDic({{"name", "New name"}});
         return n;
       },
       [](const QVGroupNoticeMessage& m) {
         auto& n = dynamic_cast<const QVModifyGroupMsg&>(m);
         EXPECT_EQ(n.member(), "me");
         EXPECT_EQ(n.modifyDic(), foundation::Value({{"name", "New name"}}));
       }},
      {9,
       [] {
         auto n = noticeOf<QVChangeAdminMsg>("s9", 109);
         n->setMember("me");
         n->setNickName("Nick");
         // The read mark is set in this case alone, so it is the one that shows a true value
         // surviving the trip.
         n->setIsRead(true);
         return n;
       },
       [](const QVGroupNoticeMessage& m) {
         EXPECT_EQ(dynamic_cast<const QVChangeAdminMsg&>(m).member(), "me");
         EXPECT_TRUE(m.isRead());
       }},
      {10,
       [] {
         auto n = noticeOf<QVChangeMemberRoleMsg>("s10", 110);
         n->setMember("me");
         n->setNickName("Nick");
         n->setRoleDic({{"role", 2}});
         return n;
       },
       [](const QVGroupNoticeMessage& m) {
         auto& n = dynamic_cast<const QVChangeMemberRoleMsg&>(m);
         EXPECT_EQ(n.member(), "me");
         EXPECT_EQ(n.nickName(), "Nick");
         EXPECT_EQ(n.roleDic(), foundation::Value({{"role", 2}}));
       }},
  };
}

}  // namespace

// The trace puts the type number into a failure message, since the cases share the same assertion
// lines. A failed ASSERT ends the whole test, so later types are then not tried.
TEST_F(ChatStoreTest, EveryNoticeKindRoundTrips) {
  for (const auto& c : everyNoticeKind()) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    // Without emptying the table the rows of earlier cases would remain, and the size check of 1
    // below would fail from the second case on.
    db->clearGroupMessageTable();
    auto stored = c.make();
    // Odd types are stored as discussion groups and even ones are not, so both values of the flag
    // make the trip: type 3 gives true, type 4 gives false.
    stored->setIsDiscuss(c.type % 2 == 1);
    ASSERT_EQ(stored->messageType(), c.type);
    ASSERT_TRUE(db->addGroupMessage(*stored));
    // The limit of 5 is larger than the one row expected, so a surplus row would show up in the
    // size check.
    const auto read = db->getSomeGroupMessagesCount(5);
    ASSERT_EQ(read.size(), 1u);
    const auto& n = *read[0];
    EXPECT_EQ(n.messageType(), c.type);
    EXPECT_EQ(n.sender(), stored->sender());
    EXPECT_EQ(n.groupId(), "g1");
    EXPECT_EQ(n.groupName(), "Hikers");
    EXPECT_EQ(n.dateCreated(), stored->dateCreated());
    EXPECT_EQ(n.isRead(), stored->isRead());
    EXPECT_EQ(n.isDiscuss(), stored->isDiscuss());
    c.check(n);
  }
}

// The four notices are inserted with the dates 100, 300, 200 and 50. Insertion order and date
// order differ on purpose for the checks below, so a result sorted by row id would not pass.
TEST_F(ChatStoreTest, NoticeListsCountsAndMarks) {
  ASSERT_TRUE(db->addGroupMessage(*noticeOf<QVQuitGroupMsg>("s1", 100)));
  auto newer = noticeOf<QVJoinGroupMsg>("s1", 300);
  newer->setMember("late");
  ASSERT_TRUE(db->addGroupMessage(*newer));
  ASSERT_TRUE(db->addGroupMessage(*noticeOf<QVDismissGroupMsg>("s2", 200, "g2")));
  ASSERT_TRUE(db->addGroupMessage(*noticeOf<QVChangeMemberRoleMsg>("s3", 50, "g2")));

  // One entry per sender, that sender's newest notice, newest first.
  const auto sessions = db->getGroupSessionArray();
  // Sender s1 has two notices, 100 and 300, and is represented by 300. With s2 at 200 and s3 at 50
  // that makes three entries from four rows.
  ASSERT_EQ(sessions.size(), 3u);
  EXPECT_EQ(sessions[0]->dateCreated(), "300");
  EXPECT_EQ(dynamic_cast<QVJoinGroupMsg&>(*sessions[0]).member(), "late");
  EXPECT_EQ(sessions[1]->sender(), "s2");
  EXPECT_EQ(sessions[2]->sender(), "s3");

  // The limit applies after sorting by date across groups: 300 from g1 and then 200 from g2.
  const auto newestTwo = db->getSomeGroupMessagesCount(2);
  ASSERT_EQ(newestTwo.size(), 2u);
  EXPECT_EQ(newestTwo[1]->dateCreated(), "200");
  // Group g1 holds 100 and 300, and the time argument 200 leaves just the earlier one, although
  // the limit of 10 would admit both.
  const auto ofGroup = db->getSomeGroupMessagesCountOfGroup(10, "g1", 200);
  ASSERT_EQ(ofGroup.size(), 1u);
  EXPECT_EQ(ofGroup[0]->dateCreated(), "100");

  EXPECT_EQ(db->getAllGroupMessageCount(), 4);
  EXPECT_EQ(db->getAllGroupMessageCountOfGroup("g2"), 2);
  EXPECT_EQ(db->getUnreadGroupMessageCount(), 4);
  EXPECT_TRUE(db->markGroupMessagesAsReadOfGroup("g2"));
  EXPECT_EQ(db->getUnreadGroupMessageCountOfGroup("g2"), 0);
  // Marking g2 took two of the four unread notices away, and the two of g1 must still be unread.
  EXPECT_EQ(db->getUnreadGroupMessageCount(), 2);
  EXPECT_TRUE(db->markGroupMessagesAsRead());
  EXPECT_EQ(db->getUnreadGroupMessageCount(), 0);

  EXPECT_TRUE(db->deleteGroupMessagesOfGroup("g1"));
  // Deleting g1 removes its two rows and leaves the two of g2, which the clearing below then
  // removes.
  EXPECT_EQ(db->getAllGroupMessageCount(), 2);
  EXPECT_TRUE(db->clearGroupMessageTable());
  EXPECT_EQ(db->getAllGroupMessageCount(), 0);
}

TEST_F(ChatStoreTest, AcceptedMarksReachOnlyTheNamedMemberOrAdmin) {
  auto ask = noticeOf<QVProposerMsg>("s1", 1);
  // The quote would end a text literal if the id were pasted into the statement instead of being
  // passed as a value.
  ask->setProposer("o'neil");
  auto other = noticeOf<QVProposerMsg>("s2", 2);
  other->setProposer("bob");
  auto invite = noticeOf<QVInviterMsg>("s3", 3);
  invite->setAdmin("ad%");
  // The element type is spelled out because the notices have different classes, from which no
  // common list type can be deduced.
  for (const auto& n : std::vector<std::shared_ptr<QVGroupNoticeMessage>>{ask, other, invite}) {
    ASSERT_TRUE(db->addGroupMessage(*n));
  }
  EXPECT_TRUE(db->markGroupMessagesAsDownOfGroupAndMemberId("g1", "o'neil"));
  EXPECT_TRUE(db->markGroupMessagesAsDownOfGroupAndAdminId("g1", "ad%"));
  // Exactly two rows carry the accepted value 2: the request by o'neil, matched by member, and the
  // invitation, matched by admin.
  EXPECT_EQ(count("SELECT count(*) FROM im_groupnotice WHERE confirm = 2"), 2);
  // Bob's request is in the same group g1, so the group alone must not be enough to match. Its
  // confirm value was never set and is stored as 0.
  EXPECT_EQ(count("SELECT confirm FROM im_groupnotice WHERE member = 'bob'"), 0);
}

// Text fields that were never set become SQL NULL rather than empty text, while the date, a number
// column, becomes 0 and therefore reads back as "0".
TEST_F(ChatStoreTest, UnsetNoticeFieldsStayNull) {
  auto bare = foundation::make<QVReplyJoinGroupMsg>();
  ASSERT_TRUE(db->addGroupMessage(*bare));
  EXPECT_EQ(count("SELECT count(*) FROM im_groupnotice WHERE groupId IS NULL AND admin IS NULL AND member IS NULL "
                  "AND sender IS NULL AND dateCreated = 0"),
            1);
  const auto read = db->getSomeGroupMessagesCount(1);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]->dateCreated(), "0");
}

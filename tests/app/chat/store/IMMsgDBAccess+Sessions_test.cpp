/*
 * Checks the session table, which holds one row per conversation for the conversation list, and
 * what saving a session does besides writing that row. updateSession also completes the head
 * image, name and sex of the session it is given and sends notifications for gift summaries.
 * loadAllSessions returns the stored rows keyed by session id and joined with what is known of the
 * peer. Peer records and the current user are shared state, so the tests set them before they
 * save.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/chat/store/IMMsgDBAccess.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/models/UserModel.h"
#include "tests/app/chat/store/chat_store_fixture.h"

namespace {

// Leaves the peer's name, image and sex unset, so that tests can see where updateSession gets them
// from.
std::shared_ptr<QVSession> sessionOf(const std::string& id, std::int64_t time, const std::string& text,
                                     std::int64_t unread = 0) {
  auto session = foundation::make<QVSession>();
  session->setSessionId(id);
  session->setDateTime(time);
  session->setType(1);
  session->setText(text);
  session->setUnreadCount(unread);
  return session;
}

}  // namespace

TEST_F(ChatStoreTest, SavingASessionTwiceLeavesOneRowWithTheSecondValues) {
  db->updateSession(sessionOf("20002", 1000, "first", 1));
  db->updateSession(sessionOf("20002", 2000, "second", 3));
  // The last two columns test for NULL in SQL, because reading them as numbers could not tell NULL
  // from 0. The session id acts as the key, so the second save replaces the first row.
  auto rows = query("SELECT dateTime, text, unreadCount, sumCount IS NULL, state IS NULL FROM session");
  ASSERT_TRUE(rows->next());
  EXPECT_EQ(rows->longLongIntForColumn(0), 2000);
  EXPECT_EQ(rows->stringForColumn(1), "second");
  EXPECT_EQ(rows->intForColumn(2), 3);
  EXPECT_TRUE(rows->boolForColumn(3));
  EXPECT_TRUE(rows->boolForColumn(4));
  EXPECT_FALSE(rows->next());
  EXPECT_EQ(db->getUnreadMessageCountFromSession(), 3);
}

TEST_F(ChatStoreTest, LoadedSessionsCarryTheirStoredFieldsAndTheStoredPeer) {
  // The peer record has to exist before the session is saved, since a save that finds nothing
  // about the peer records a fallback name.
  AppGeneral::storePersonHeadUrl("http://h/1.png", "Ann", "2", "20002");
  db->updateSession(sessionOf("20002", 1000, "hi", 2));
  db->updateSession(sessionOf("30003", 3000, "yo"));
  const auto sessions = db->loadAllSessions();
  ASSERT_EQ(sessions.size(), 2u);
  const auto& ann = sessions.at("20002");
  EXPECT_EQ(ann->dateTime(), 1000);
  EXPECT_EQ(ann->type(), 1);
  EXPECT_EQ(ann->text(), "hi");
  EXPECT_EQ(ann->unreadCount(), 2);
  // The sum was never set and is stored as NULL, which reads back as 0.
  EXPECT_EQ(ann->sumCount(), 0);
  EXPECT_EQ(ann->headUrl(), "http://h/1.png");
  EXPECT_EQ(ann->userName(), "Ann");
  EXPECT_EQ(ann->sex(), 2);
}

// Without user data and without a peer record nothing is known of the peer: the head image
// stays empty rather than becoming the conversation id, and the fallback name is recorded.
TEST_F(ChatStoreTest, SessionWithoutUserDataLeavesTheHeadImageEmpty) {
  auto session = sessionOf("20002", 1000, "hi");
  db->updateSession(session);
  EXPECT_EQ(session->headUrl(), "");
  EXPECT_EQ(session->userName(), UserModel::getDefalutNickName(0));
  const auto peer = AppGeneral::dicWithSessionID("20002");
  ASSERT_TRUE(peer);
  EXPECT_EQ(foundation::textOf(foundation::get(*peer, "url")), "");
  EXPECT_EQ(foundation::textOf(foundation::get(*peer, "name")), UserModel::getDefalutNickName(0));
  EXPECT_EQ(foundation::textOf(foundation::get(*peer, "sex")), "0");
  // With no user data in store, the lookup answers with the conversation id itself, so callers
  // must not take that answer for an image address.
  EXPECT_EQ(db->getuserData("20002"), "20002");
}

// The fallback name is worked out when userName is read: it follows each change of sex until a
// name is set, and then that name wins.
TEST_F(ChatStoreTest, SessionNameFallsBackToTheAppNameBySex) {
  auto session = foundation::make<QVSession>();
  session->setSex(1);
  EXPECT_EQ(session->userName(), UserModel::getDefalutNickName(1));
  session->setSex(2);
  EXPECT_EQ(session->userName(), UserModel::getDefalutNickName(2));
  EXPECT_NE(UserModel::getDefalutNickName(1), UserModel::getDefalutNickName(2));
  session->setUserName("Bo");
  EXPECT_EQ(session->userName(), "Bo");
}

TEST_F(ChatStoreTest, GiftSummaryAnnouncesWhoseGiftListChanged) {
  auto me = UserModel::sharedInstance();
  // The first part of a gift summary is compared with this id, so it is set before the first save.
  me->setUserID("10001");
  // The summary starts with 10001, the current user, which triggers the list notification. The
  // next one starts with 20002 and triggers the details notification with the whole summary as its
  // object.
  db->updateSession(sessionOf("20002", 1, "10001SPTKEYroseSPTKEYg01SPTKEY1"));
  EXPECT_EQ(h.notifications().count("NOTIFICATION_REFREASH_USER_GIFT_LIST"), 1u);
  db->updateSession(sessionOf("20002", 2, "20002SPTKEYroseSPTKEYg01SPTKEY2"));
  const auto* details = h.notifications().last("NOTIFICATION_REFREASH_GIFT_DETAILS");
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->object, "20002SPTKEYroseSPTKEYg01SPTKEY2");
  // Plain text is no gift summary, so both counts stay at 1.
  db->updateSession(sessionOf("20002", 3, "plain"));
  EXPECT_EQ(h.notifications().count("NOTIFICATION_REFREASH_USER_GIFT_LIST"), 1u);
  EXPECT_EQ(h.notifications().count("NOTIFICATION_REFREASH_GIFT_DETAILS"), 1u);
}

// Ids are bound values: quotes, "%", "--" and NUL neither break a statement nor reach others.
TEST_F(ChatStoreTest, HostileIdsAreStoredAsTheyAreAndTouchNothingElse) {
  // The NUL id is given with its length of 8, otherwise it would end after "nul".
  const std::string ids[] = {"o'brien", "100%", "x' OR '1'='1", "a--b", std::string("nul\0tail", 8), "\"q\""};
  db->updateSession(sessionOf("bystander", 1, "stay"));
  for (const auto& id : ids) db->updateSession(sessionOf(id, 2, "t"));
  auto sessions = db->loadAllSessions();
  // Six ids and the bystander make seven sessions, so no two ids were merged or cut short.
  EXPECT_EQ(sessions.size(), std::size(ids) + 1);
  for (const auto& id : ids) {
    ASSERT_TRUE(sessions.count(id)) << id;
    EXPECT_TRUE(db->deleteSession(id));
  }
  sessions = db->loadAllSessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions.begin()->second->text(), "stay");
  EXPECT_EQ(db->getUserName("x' OR '1'='1"), "");
}

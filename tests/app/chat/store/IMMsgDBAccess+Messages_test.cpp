/*
 * Checks how chat messages are stored, one table per conversation, and how they are read, paged,
 * updated and deleted. messageOf builds a sent message with a text body unless another is given,
 * and fileBody prepares the bodies that carry a file. A table of body cases drives the round-trip
 * test, and the other tests use small sets of messages whose ids and times make the expected order
 * easy to read. Reading a conversation creates its table when it has none, whereas updates and
 * deletions do not, and several tests depend on that difference.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "app/chat/store/IMMsgDBAccess.h"
#include "app/shell/AppGeneral.h"
#include "tests/app/chat/store/chat_store_fixture.h"

namespace {

// The session id serves as the receiver, and the sender is fixed to 10001. Leaving out the body
// yields the text "text " plus the id, so a null body cannot be made this way; a test that needs
// one clears it afterwards.
std::shared_ptr<QVMessage> messageOf(const std::string& sessionId, const std::string& id, std::int64_t time,
                                     std::shared_ptr<QVMessageBody> body = nullptr) {
  if (!body) {
    auto text = foundation::make<QVTextMessageBody>();
    text->initWithText("text " + id);
    body = text;
  }
  auto message = foundation::make<QVMessage>();
  message->initWithReceiver(sessionId, body);
  message->setMessageId(id);
  message->setFrom("10001");
  message->setTimestamp(std::to_string(time));
  message->setUserData("http://h/1.pngSPTKEYAnnSPTKEY2");
  message->setMessageState(kQVMessageStateSent);
  return message;
}

// Reduces messages to their ids in the order given, so that one comparison checks content, count
// and order together.
std::vector<std::string> idsOf(const std::vector<std::shared_ptr<QVMessage>>& messages) {
  std::vector<std::string> ids;
  for (const auto& m : messages) ids.push_back(m->messageId());
  return ids;
}

template <class Body>
std::shared_ptr<Body> fileBody(const std::string& localPath) {
  auto body = foundation::make<Body>();
  body->initWithFile(localPath, "");
  body->setRemotePath("http://files/" + localPath);
  body->setServerTime("1456797600999");
  return body;
}

struct BodyCase {
  const char* name;
  std::function<std::shared_ptr<QVMessageBody>()> make;
  // The summary stored in the text column.
  const char* text;
  // Gets the body as read from the database. The reference casts throw when the body came back as
  // another class.
  std::function<void(const std::shared_ptr<QVMessageBody>&)> check;
};

// The name of a case is also used to form its conversation id, so names have to be distinct;
// otherwise two cases would share a table and the check for a single row would fail.
std::vector<BodyCase> everyBodyKind() {
  return {
      {"text",
       [] {
         auto b = foundation::make<QVTextMessageBody>();
         // Quotes, a comment marker and a percent sign must come back unchanged, which holds when
         // the text is bound as a value.
         b->initWithText("hi 'there' -- 100%");
         return b;
       },
       "hi 'there' -- 100%",
       [](const std::shared_ptr<QVMessageBody>& b) {
         auto& t = dynamic_cast<QVTextMessageBody&>(*b);
         EXPECT_EQ(t.text(), "hi 'there' -- 100%");
         // No server time was set on this body, and it reads back as "0" rather than as empty
         // text.
         EXPECT_EQ(t.serverTime(), "0");
       }},
      {"voice",
       [] {
         auto b = fileBody<QVVoiceMessageBody>("clip.amr");
         b->setDisplayName("clip.amr");
         return b;
       },
       "[语音]",
       [](const std::shared_ptr<QVMessageBody>& b) {
         auto& v = dynamic_cast<QVVoiceMessageBody&>(*b);
         EXPECT_EQ(v.localPath(), "clip.amr");
         EXPECT_EQ(v.remotePath(), "http://files/clip.amr");
         EXPECT_EQ(v.serverTime(), "1456797600999");
         EXPECT_EQ(v.displayName(), "clip.amr");
       }},
      {"video",
       [] {
         auto b = fileBody<QVVideoMessageBody>("movie.mp4");
         b->setThumbnailRemotePath("http://t/1.jpg");
         // Thumbnail address and file length have to return together; the next case shows that
         // they share one remark joined by "$$$".
         b->setFileLength(5);
         return b;
       },
       "[视频]",
       [](const std::shared_ptr<QVMessageBody>& b) {
         auto& v = dynamic_cast<QVVideoMessageBody&>(*b);
         EXPECT_EQ(v.localPath(), "movie.mp4");
         EXPECT_EQ(v.thumbnailRemotePath(), "http://t/1.jpg");
         EXPECT_EQ(v.fileLength(), 5);
       }},
      {"video whose thumbnail address holds the separator",
       [] {
         auto b = fileBody<QVVideoMessageBody>("movie.mp4");
         b->setThumbnailRemotePath("http://t/a$$$b.jpg");
         b->setFileLength(7);
         return b;
       },
       "[视频]",
       [](const std::shared_ptr<QVMessageBody>& b) {
         // Three parts: the whole remark is taken as the thumbnail address.
         EXPECT_EQ(dynamic_cast<QVVideoMessageBody&>(*b).thumbnailRemotePath(), "http://t/a$$$b.jpg$$$7");
         EXPECT_EQ(dynamic_cast<QVVideoMessageBody&>(*b).fileLength(), 0);
       }},
      {"image",
       [] {
         // An image that has not been downloaded has an empty local path. The address derived from
         // it would have no file name, so it is replaced on the next line.
         auto b = fileBody<QVImageMessageBody>("");
         b->setRemotePath("http://files/p.png");
         b->setThumbnailRemotePath("http://t/p.png");
         return b;
       },
       "[图片]",
       [](const std::shared_ptr<QVMessageBody>& b) {
         auto& i = dynamic_cast<QVImageMessageBody&>(*b);
         EXPECT_EQ(i.localPath(), "");
         EXPECT_EQ(i.thumbnailRemotePath(), "http://t/p.png");
       }},
      {"file",
       [] {
         auto b = fileBody<QVFileMessageBody>("doc.PDF");
         b->setDisplayName("Report");
         return b;
       },
       "[文件]",
       [](const std::shared_ptr<QVMessageBody>& b) {
         EXPECT_EQ(dynamic_cast<QVFileMessageBody&>(*b).displayName(), "Report");
       }},
      {"call record",
       [] {
         auto b = foundation::make<QVCallMessageBody>();
         // For a call the text column holds the call text itself, unlike the file bodies, whose
         // column holds a fixed label.
         b->initWithCallText("通话时长 01:02");
         b->setCalltype(3);
         return b;
       },
       "通话时长 01:02",
       [](const std::shared_ptr<QVMessageBody>& b) {
         auto& c = dynamic_cast<QVCallMessageBody&>(*b);
         EXPECT_EQ(c.callText(), "通话时长 01:02");
         EXPECT_EQ(c.calltype(), 3);
       }},
  };
}

}  // namespace

// Each kind goes into a conversation of its own, so the cases need no clean-up between them.
TEST_F(ChatStoreTest, EveryBodyKindRoundTrips) {
  for (const auto& c : everyBodyKind()) {
    SCOPED_TRACE(c.name);
    const std::string sessionId = std::string("peer ") + c.name;
    auto stored = messageOf(sessionId, "m1", 1000, c.make());
    ASSERT_TRUE(db->addMessage(*stored));
    // Looks into the conversation's table directly, because the summary column is not visible in
    // the message that is read back.
    EXPECT_EQ(count("SELECT count(*) FROM " + IMMsgDBAccess::SessionTableName(sessionId) + " WHERE text = ?",
                    {foundation::Value(c.text)}),
              1);
    const auto read = db->getLatestSomeMessagesCount(15, sessionId);
    ASSERT_EQ(read.size(), 1u);
    const auto& m = *read[0];
    EXPECT_EQ(m.sessionId(), sessionId);
    EXPECT_EQ(m.messageId(), "m1");
    EXPECT_EQ(m.from(), "10001");
    EXPECT_EQ(m.to(), sessionId);
    EXPECT_EQ(m.timestamp(), "1000");
    EXPECT_EQ(m.userData(), stored->userData());
    EXPECT_EQ(m.messageState(), kQVMessageStateSent);
    EXPECT_FALSE(m.isGroup());
    // The body is checked before it is used, since the reader can return a message without one, as
    // the next test shows.
    ASSERT_TRUE(m.messageBody());
    EXPECT_EQ(m.messageBody()->messageBodyType(), stored->messageBody()->messageBodyType());
    c.check(m.messageBody());
  }
}

// Both messages are stored successfully and keep their rows, but neither a location nor a missing
// body is rebuilt on reading. Code that walks through messages therefore has to expect a null
// body.
TEST_F(ChatStoreTest, LocationAndMissingBodiesReadBackWithoutBody) {
  auto location = foundation::make<QVLocationMessageBody>();
  location->initWithCoordinate({1, 2}, "here");
  ASSERT_TRUE(db->addMessage(*messageOf("g7", "loc", 1, location)));
  auto bare = messageOf("g7", "none", 2);
  bare->setMessageBody(nullptr);
  ASSERT_TRUE(db->addMessage(*bare));
  const auto read = db->getAllMessageOfSessionId("g7");
  ASSERT_EQ(read.size(), 2u);
  for (const auto& m : read) {
    EXPECT_FALSE(m->messageBody());
    // Nothing in this test sets a group flag. The conversation "g7" reads as a group, while the
    // "peer ..." conversations of the previous test do not.
    EXPECT_TRUE(m->isGroup());
  }
}

// An empty conversation id is refused with false. The message id is not a unique key, so storing
// the same message twice gives two rows with the id "m1".
TEST_F(ChatStoreTest, MessageWithoutConversationIsNotStoredAndRepeatsAreKept) {
  auto orphan = messageOf("", "m0", 1);
  EXPECT_FALSE(db->addMessage(*orphan));
  auto twice = messageOf("20002", "m1", 1);
  EXPECT_TRUE(db->addMessage(*twice));
  EXPECT_TRUE(db->addMessage(*twice));
  EXPECT_EQ(db->getAllMessageOfSessionId("20002").size(), 2u);
}

// Message mN has the time 1000 + N. The page functions select the newest rows within their bound
// and then return them oldest first, ready for display.
TEST_F(ChatStoreTest, PagesAreTheNewestInAscendingOrder) {
  // Stored out of time order.
  for (int i : {5, 1, 9, 3, 7, 2, 8, 4, 6, 0}) {
    ASSERT_TRUE(db->addMessage(*messageOf("20002", "m" + std::to_string(i), 1000 + i)));
  }
  EXPECT_EQ(idsOf(db->getLatestSomeMessagesCount(3, "20002")), (std::vector<std::string>{"m7", "m8", "m9"}));
  // The bound is exclusive: m7 at 1007 is left out, and of m0 to m6 the three newest remain.
  EXPECT_EQ(idsOf(db->getSomeMessagesCountBeforeTime(3, "20002", 1007)),
            (std::vector<std::string>{"m4", "m5", "m6"}));
  // Of the messages after 1002, m3 to m9, the two newest are returned and not the two that
  // directly follow the bound.
  EXPECT_EQ(idsOf(db->getSomeMessagesCountAfterTime(2, "20002", 1002)), (std::vector<std::string>{"m8", "m9"}));
  EXPECT_EQ(db->getAllMessageOfSessionId("20002").front()->messageId(), "m0");
  EXPECT_EQ(db->getLatestSomeMessagesCount(100, "20002").size(), 10u);
}

// Asking whether the table exists does not create it, but reading a page does. An empty id has no
// table.
TEST_F(ChatStoreTest, ReadingAConversationWithoutTableMakesAnEmptyOne) {
  EXPECT_FALSE(db->isChatTableExist("30003"));
  EXPECT_TRUE(db->getLatestSomeMessagesCount(15, "30003").empty());
  EXPECT_TRUE(db->isChatTableExist("30003"));
  EXPECT_FALSE(db->isChatTableExist(""));
}

// A message still marked as sending when the database is reopened and its sessions are loaded is
// turned into a failed one. The repair covers conversations with a row in the session table;
// "unlisted" has none and keeps its sending state.
TEST_F(ChatStoreTest, OpeningFailsTheMessagesLeftSendingInListedConversations) {
  for (const std::string id : {"listed", "unlisted"}) {
    auto sending = messageOf(id, "s", 1);
    sending->setMessageState(kQVMessageStateSending);
    ASSERT_TRUE(db->addMessage(*sending));
    auto received = messageOf(id, "r", 2);
    received->setMessageState(kQVMessageStateReceived);
    ASSERT_TRUE(db->addMessage(*received));
  }
  auto session = foundation::make<QVSession>();
  session->setSessionId("listed");
  // This row is the only difference between the two conversations, which otherwise hold the same
  // pair of messages.
  db->updateSession(session);

  db->openDatabaseWithUserName(kAccount);
  db->loadAllSessions();
  const auto states = [this](const std::string& id) {
    std::vector<std::int64_t> s;
    for (const auto& m : db->getAllMessageOfSessionId(id)) s.push_back(m->messageState());
    return s;
  };
  // Time order puts the sending message first and the received one second; the received one must
  // not be touched.
  EXPECT_EQ(states("listed"), (std::vector<std::int64_t>{kQVMessageStateFailed, kQVMessageStateReceived}));
  EXPECT_EQ(states("unlisted"), (std::vector<std::int64_t>{kQVMessageStateSending, kQVMessageStateReceived}));
}

TEST_F(ChatStoreTest, MessageUpdatesReachOnlyTheNamedMessage) {
  // The length 9 is given because the id contains a NUL, at which a plain C string would end and
  // drop the final x.
  const std::string hostile = std::string("o'id%--\0x", 9);
  auto picture = fileBody<QVImageMessageBody>("");
  ASSERT_TRUE(db->addMessage(*messageOf("20002", hostile, 1, picture)));
  ASSERT_TRUE(db->addMessage(*messageOf("20002", "other", 2, fileBody<QVImageMessageBody>(""))));

  // From here the updates name the first picture, and the second serves as a witness that must
  // keep its empty path and its sent state.
  EXPECT_TRUE(db->updateMessageLocalPath(hostile, "/caches/p.jpg", 2, "20002"));
  EXPECT_TRUE(db->updateState(kQVMessageStateFailed, hostile, "20002"));
  auto page = db->getLatestSomeMessagesCount(15, "20002");
  ASSERT_EQ(page.size(), 2u);
  auto& mine = dynamic_cast<QVImageMessageBody&>(*page[0]->messageBody());
  EXPECT_EQ(page[0]->messageId(), hostile);
  EXPECT_EQ(mine.localPath(), "/caches/p.jpg");
  EXPECT_EQ(mine.mediaDownloadStatus(), 2u);
  EXPECT_EQ(page[0]->messageState(), kQVMessageStateFailed);
  EXPECT_EQ(dynamic_cast<QVImageMessageBody&>(*page[1]->messageBody()).localPath(), "");
  EXPECT_EQ(page[1]->messageState(), kQVMessageStateSent);
  // The full reader selects no download state.
  EXPECT_EQ(dynamic_cast<QVImageMessageBody&>(*db->getAllMessageOfSessionId("20002")[0]->messageBody())
                .mediaDownloadStatus(),
            0u);

  // The update replaces id and time together. With the time 5 the message moves behind "other",
  // which has the time 2.
  EXPECT_TRUE(db->updateMessageId("new", 5, hostile, "20002"));
  EXPECT_EQ(idsOf(db->getAllMessageOfSessionId("20002")), (std::vector<std::string>{"other", "new"}));
  EXPECT_TRUE(db->deleteMessage("new", "20002"));
  EXPECT_EQ(idsOf(db->getAllMessageOfSessionId("20002")), (std::vector<std::string>{"other"}));
  // The remaining picture is found by its body type even though its local path is empty; asking
  // for videos finds nothing.
  EXPECT_EQ(db->getAllLocalPathMessageOfSessionId("20002", kQVMessageBodyImage).size(), 1u);
  EXPECT_TRUE(db->getAllLocalPathMessageOfSessionId("20002", kQVMessageBodyVideo).empty());
  // Deleting a conversation's messages empties its table but keeps the table itself.
  EXPECT_TRUE(db->deleteMessageOfSession("20002"));
  EXPECT_TRUE(db->getAllMessageOfSessionId("20002").empty());
  EXPECT_TRUE(db->isChatTableExist("20002"));
}

// A missing table is answered with false and is not created on the way, as the last check
// confirms.
TEST_F(ChatStoreTest, UpdatesOfAConversationWithoutTableAnswerFalse) {
  EXPECT_FALSE(db->updateState(0, "m", "nothing"));
  EXPECT_FALSE(db->updateMessageLocalPath("m", "/p", 2, "nothing"));
  EXPECT_FALSE(db->updateMessageId("n", 1, "m", "nothing"));
  EXPECT_FALSE(db->deleteMessage("m", "nothing"));
  EXPECT_FALSE(db->deleteMessageOfSession("nothing"));
  EXPECT_FALSE(db->updateMessageStateFailedAndSessionId("nothing"));
  EXPECT_FALSE(db->isChatTableExist("nothing"));
}

// Three messages tell the rules apart: "a" has older data, "b" has the newest data, and "c" is
// newer still but has none. The last message with usable data is therefore "b".
TEST_F(ChatStoreTest, SessionTakesThePeerFromTheNewestUserData) {
  auto older = messageOf("20002", "a", 1);
  older->setUserData("http://old.pngSPTKEYOldSPTKEY1");
  ASSERT_TRUE(db->addMessage(*older));
  ASSERT_TRUE(db->addMessage(*messageOf("20002", "b", 2)));
  auto noData = messageOf("20002", "c", 3);
  noData->setUserData("");
  ASSERT_TRUE(db->addMessage(*noData));
  EXPECT_EQ(db->getLastMessageWithSessionID("20002")->messageId(), "b");

  auto session = foundation::make<QVSession>();
  session->setSessionId("20002");
  // Saving fills the session object that was passed in, which had just an id, and also records the
  // peer for later lookup by session id.
  db->updateSession(session);
  EXPECT_EQ(session->headUrl(), "http://h/1.png");
  EXPECT_EQ(session->userName(), "Ann");
  EXPECT_EQ(session->sex(), 2);
  const auto peer = AppGeneral::dicWithSessionID("20002");
  ASSERT_TRUE(peer);
  EXPECT_EQ(foundation::textOf(foundation::get(*peer, "name")), "Ann");
}

// The conversation list deletes on a background queue while the main thread stores.
TEST_F(ChatStoreTest, TwoThreadsWriteThroughTheLockWithoutLoss) {
  // Each writer uses the ids 0 to 99 in its own conversation, so a lost write shows as a count
  // below 100.
  const auto writer = [this](const std::string& sessionId) {
    for (int i = 0; i < 100; ++i) db->addMessage(*messageOf(sessionId, std::to_string(i), i));
  };
  std::thread background(writer, "bg");
  writer("main");
  // The counts are read after the join; before it the background writer could still be adding
  // rows.
  background.join();
  EXPECT_EQ(db->getAllMessageOfSessionId("bg").size(), 100u);
  EXPECT_EQ(db->getAllMessageOfSessionId("main").size(), 100u);
}

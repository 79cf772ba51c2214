/*
 * Checks the message model on its own, without the manager or a login: how a message takes its
 * receiver and body, which type each body reports, and what the initialisers set or reset. A
 * message starts blank and unread until initWithReceiver makes it an outgoing one. Bodies are held
 * by shared pointer, so a change to a body shows through the message that carries it. The type
 * numbers are written out as literals, so a renumbering of the constants fails here.
 */
#include "KRTiPhoneSDK/QVMessage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KRTiPhoneSDK/QVMessageBody.h"
#include "platform/base/object.h"

namespace {

// Only the first character decides, and case counts: "gx" is a group though no digits follow,
// while "12g" and "G100" are not. An empty receiver is accepted and is no group.
TEST(QVMessageModel, ReceiverMakesAGroupOnlyWithALeadingLowerCaseG) {
  const struct {
    const char* receiver;
    bool group;
  } cases[] = {
      {"g100", true}, {"gx", true}, {"12g", false}, {"G100", false}, {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.receiver);
    auto body = foundation::make<QVTextMessageBody>();
    auto message = foundation::make<QVMessage>();
    message->initWithReceiver(c.receiver, body);
    EXPECT_EQ(message->isGroup(), c.group);
    EXPECT_EQ(message->to(), c.receiver);
    EXPECT_EQ(message->sessionId(), c.receiver);
    // A message made for sending counts as read, and its state is already Sent before any send.
    // The sender and the id stay empty at this point.
    EXPECT_TRUE(message->isRead());
    EXPECT_EQ(message->messageBody(), body);
    EXPECT_EQ(message->from(), "");
    EXPECT_EQ(message->messageId(), "");
    EXPECT_EQ(message->messageState(), kQVMessageStateSent);
  }
}

// Without initWithReceiver the body is null, so code that handles such a message must check it
// before use.
TEST(QVMessageModel, AReceivedMessageStartsEmptyAndUnread) {
  auto message = foundation::make<QVMessage>();
  EXPECT_FALSE(message->isRead());
  EXPECT_FALSE(message->isGroup());
  EXPECT_EQ(message->messageBody(), nullptr);
  EXPECT_EQ(message->messageState(), 0);
}

TEST(QVMessageModel, EveryBodyReportsItsOwnTypeWhicheverWayItIsMade) {
  const std::shared_ptr<QVMessageBody> plain[] = {
      foundation::make<QVMessageBody>(),         foundation::make<QVTextMessageBody>(),
      foundation::make<QVVoiceMessageBody>(),    foundation::make<QVVideoMessageBody>(),
      foundation::make<QVImageMessageBody>(),    foundation::make<QVLocationMessageBody>(),
      foundation::make<QVFileMessageBody>(),     foundation::make<QVCallMessageBody>(),
  };
  // Matched to `plain` by index, so the two lists must keep the same order. The types are read
  // through base pointers, and the base body itself reports 0.
  const int64_t types[] = {0, 1, 2, 3, 4, 5, 6, 7};
  for (size_t i = 0; i < std::size(plain); ++i) {
    SCOPED_TRACE(plain[i]->className());
    EXPECT_EQ(plain[i]->messageBodyType(), types[i]);
  }
}

// Voice, video and image bodies share the file body's initWithFile, which must not turn their
// types 2, 3 and 4 into the file's 6.
TEST(QVMessageModel, FileBodiesStartCompressedAndKeepTheirTypeThroughInitWithFile) {
  const std::shared_ptr<QVFileMessageBody> bodies[] = {
      foundation::make<QVFileMessageBody>(), foundation::make<QVVoiceMessageBody>(),
      foundation::make<QVVideoMessageBody>(), foundation::make<QVImageMessageBody>()};
  const int64_t types[] = {6, 2, 3, 4};
  for (size_t i = 0; i < std::size(bodies); ++i) {
    SCOPED_TRACE(types[i]);
    EXPECT_TRUE(bodies[i]->isCompress());
    // Switched off first, because the flag starts as true: only then does the check after
    // initWithFile prove that the call sets it again.
    bodies[i]->setIsCompress(false);
    bodies[i]->initWithFile("/tmp/a.amr", "a.amr");
    EXPECT_TRUE(bodies[i]->isCompress());
    EXPECT_EQ(bodies[i]->messageBodyType(), types[i]);
    EXPECT_EQ(bodies[i]->localPath(), "/tmp/a.amr");
    EXPECT_EQ(bodies[i]->displayName(), "a.amr");
    EXPECT_EQ(bodies[i]->mediaDownloadStatus(), kQVDownloadNone);
  }
}

TEST(QVMessageModel, TheBodyIsSharedSoLaterDownloadStatesShowThroughTheMessage) {
  auto image = foundation::make<QVImageMessageBody>();
  auto message = foundation::make<QVMessage>();
  message->initWithReceiver("10086", image);
  // The states are set after the message took the body. If the message held a copy, the values
  // read back below would still be the old ones.
  image->setMediaDownloadStatus(kQVDownloadDone);
  image->setThumbnailDownloadStatus(kQVDownloadFailed);
  image->setThumbnailLocalPath("/tmp/t.jpg");
  auto seen = std::dynamic_pointer_cast<QVImageMessageBody>(message->messageBody());
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->mediaDownloadStatus(), kQVDownloadDone);
  EXPECT_EQ(seen->thumbnailDownloadStatus(), kQVDownloadFailed);
  EXPECT_EQ(seen->thumbnailLocalPath(), "/tmp/t.jpg");
}

TEST(QVMessageModel, ValueInitialisersFillTheirFields) {
  auto text = foundation::make<QVTextMessageBody>();
  text->initWithText("你好");
  EXPECT_EQ(text->text(), "你好");

  auto location = foundation::make<QVLocationMessageBody>();
  location->initWithCoordinate({31.25, 121.5}, "外滩");
  // The outer parentheses are needed: the preprocessor would otherwise split the macro's arguments
  // at the comma inside the braces.
  EXPECT_EQ(location->coordinate(), (QVLocationCoordinate{31.25, 121.5}));
  EXPECT_EQ(location->title(), "外滩");

  auto call = foundation::make<QVCallMessageBody>();
  call->initWithCallText("通话时长 00:12");
  EXPECT_EQ(call->callText(), "通话时长 00:12");
  EXPECT_EQ(call->messageBodyType(), kQVMessageBodyCall);
}

// The type is there as soon as the notice is made, with no initialiser called.
TEST(QVMessageModel, ADeleteNoticeReportsTypeZero) {
  auto notice = foundation::make<QVMessageDeleteNotifyMsg>();
  EXPECT_EQ(notice->messageType(), kQVMessageNotifyDelete);
  EXPECT_EQ(foundation::make<QVMessageNotifyMsg>()->messageType(), 0u);
}

}  // namespace

/*
 * Sets up a logged-in user whose chat screen talks to the loopback server. SetUp builds on the
 * base fixture, installs the chat, discovery and people handlers, registers the account and call
 * classes, sets the user id and then opens that user's database. After that a test can fill the
 * store with stored or storeMany, script a profile answer with peerProfile, and put the screen on
 * the stack with openChat. The store is a shared instance, so it has to be pointed at the user's
 * database before a helper writes to it.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "app/account/AccountClasses.h"
#include "app/calls/CallsClasses.h"
#include "app/chat/DeviceDBHelper.h"
#include "app/chat/screen/ChatViewController.h"
#include "app/shell/models/UserModel.h"
#include "demo/appserver/chat/ChatHandlers.h"
#include "demo/appserver/discovery/DiscoveryHandlers.h"
#include "demo/appserver/discovery/PeopleHandlers.h"
#include "platform/foundation/format.h"
#include "tests/app/shell/app_server_fixture.h"

// The chat screen of the user kSelf with the peer kPeer, in a navigation stack, over the
// user's chat store and the loopback application server.
class ChatScreenTest : public LoopbackStackScreens {
 protected:
  static constexpr const char* kSelf = "10001";
  static constexpr const char* kPeer = "20002";

  void SetUp() override {
    LoopbackStackScreens::SetUp();
    // A fatal failure inside the base SetUp returns from that function alone, so without this
    // check the installs below would go on with a half-built fixture.
    if (HasFatalFailure()) return;
    chat = demo::ChatHandlers::install(*loopback);
    finding = demo::DiscoveryHandlers::install(*loopback);
    people = demo::PeopleHandlers::install(*loopback);
    account::registerClasses();
    calls::registerClasses();
    UserModel::sharedInstance()->setUserID(kSelf);
    UserModel::SaveLogIN(true);
    store->openDataBasePath(kSelf);
  }

  // The peer's profile answered by "velqo/friendinfo/" to the next request.
  void peerProfile(foundation::Value fields) {
    // These two fields overwrite whatever the caller passed under the same keys.
    fields["result"] = 1;
    fields["user_id"] = kPeer;
    finding->scriptNext(demo::DiscoveryHandlers::kFriendInfoPath, demo::ServerReply::json(fields));
  }

  std::shared_ptr<ChatViewController> openChat(const std::string& session = kPeer) {
    auto screen = foundation::make<ChatViewController>();
    screen->initWithSessionId(session, "", "peer", 1);
    open(screen);
    h.advance(1);
    settle();
    return screen;
  }

  // A stored message of the conversation, `seconds` after a fixed start.
  std::shared_ptr<QVMessage> stored(const std::string& text, std::int64_t seconds, bool received = true,
                                    const std::string& session = kPeer) {
    // With seconds = 3 the message gets the id "m3" and the timestamp 1456790003000. A second call
    // with the same seconds repeats both.
    auto body = foundation::make<QVTextMessageBody>();
    body->initWithText(text);
    auto message = foundation::make<QVMessage>();
    message->initWithReceiver(session, body);
    message->setFrom(received ? session : kSelf);
    message->setTimestamp(std::to_string(kStartMs + seconds * 1000));
    message->setMessageId(foundation::format("m%@", std::to_string(seconds)));
    message->setMessageState(received ? kQVMessageStateReceived : kQVMessageStateSent);
    store->addNewMessage(message, session);
    return message;
  }

  // The messages are received ones, one second apart, and text and id agree: "m0", "m1" and so on.
  void storeMany(int count) {
    for (int i = 0; i < count; ++i) stored("m" + std::to_string(i), i);
  }

  static constexpr std::int64_t kStartMs = 1456790000000;
  std::shared_ptr<demo::ChatHandlers> chat;
  std::shared_ptr<demo::DiscoveryHandlers> finding;
  std::shared_ptr<demo::PeopleHandlers> people;
  std::shared_ptr<DeviceDBHelper> store = DeviceDBHelper::sharedInstance();
};

/*
 * Gives each chat test a harness and an open message store for one account, plus a maker of
 * received text messages. Derived fixtures that override SetUp must call this one first, or the
 * store stays closed.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "app/chat/DeviceDBHelper.h"
#include "app/chat/store/IMMsgDBAccess.h"
#include "platform/foundation/format.h"
#include "platform/testing/harness.h"

// A fresh sandbox with the chat store of one user open through the facade.
class ChatTest : public ::testing::Test {
 protected:
  static constexpr const char* kAccount = "10001";
  static constexpr const char* kPeer = "20002";

  void SetUp() override { helper->openDataBasePath(kAccount); }

  static std::shared_ptr<QVMessage> textMessage(const std::string& text, const std::string& session = kPeer,
                                                std::int64_t time = 1000, const std::string& id = {}) {
    auto body = foundation::make<QVTextMessageBody>();
    body->initWithText(text);
    auto message = foundation::make<QVMessage>();
    message->initWithReceiver(session, body);
    message->setFrom(session);
    message->setTimestamp(std::to_string(time));
    // The default id joins text and time, so "hi" at 1000 becomes mhi-1000; two messages alike in
    // both need explicit ids to differ.
    message->setMessageId(id.empty() ? foundation::format("m%@-%@", text, time) : id);
    message->setMessageState(kQVMessageStateReceived);
    return message;
  }

  // Declared first so that it exists before the shared instances below are fetched.
  testkit::Harness h;
  std::shared_ptr<DeviceDBHelper> helper = DeviceDBHelper::sharedInstance();
  std::shared_ptr<IMMsgDBAccess> db = IMMsgDBAccess::sharedInstance();
};

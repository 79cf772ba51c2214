/*
 * Puts a single chat cell inside a live screen so that tests can read its layout and the events it
 * sends up. ChatCellTest builds on the chat store fixture, shows the host and registers the
 * pictures; show() then makes, attaches, fills and lays out a cell, and ChatRowHost keeps what
 * arrives.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../chat_fixture.h"
#include "app/chat/cells/ChatViewCell.h"
#include "app/chat/cells/QVMessage+Flags.h"
#include "app/shell/screens/BaseViewController.h"
#include "app/shell/categories/Responder+Custom.h"
#include "platform/foundation/bundle.h"

// A screen that records the events its rows send up, with the row under test inside it.
class ChatRowHost : public BaseViewController, public CustomEventHandler {
 public:
  struct Event {
    std::string name;
    CustomEventObjects objects;
  };

  void dispatchCustomEventWithName(const std::string& name, const foundation::Value& /*userInfo*/) override {
    // Events of this form are stored without objects or user info, so a test can check only their
    // name.
    events.push_back({name, {}});
  }
  void dispatchCustomEventWithObjects(const std::string& name, const CustomEventObjects& objects) override {
    events.push_back({name, objects});
  }

  // In order of arrival and not cleared between cells, so counts cover the whole test.
  std::vector<Event> events;
};

class ChatCellTest : public ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    h.show(host);
    for (const char* name : {"chat_sender_bg", "chat_receiver_bg", "chat_receiver_bg_on", "messageSendFailed",
                             "male_default_head_img", "female_default_head_img", "chat_placeholder_image",
                             "chat_snapchat_unread", "chat_snapchat_readed"}) {
      foundation::Bundle::main().registerImage(name, 40, 40);
    }
  }

  // A cell of that kind holding the message, laid out inside the host screen.
  template <class Cell>
  std::shared_ptr<Cell> show(const std::shared_ptr<QVMessage>& message, bool showTime = false) {
    // Sending, failed and sent all count as own.
    const bool own = message->messageState() != kQVMessageStateReceived;
    auto cell = foundation::make<Cell>(own, "row");
    cell->setFrame({{0, 0}, {cell->frame().width(), 300}});
    // Goes before the cell is filled, as the time strip depends on it.
    QVMessageFlags::setShowTimeFlag(*message, showTime);
    host->view()->addSubview(cell);
    cell->bubbleViewWithData(message);
    cell->layoutIfNeeded();
    return cell;
  }

  static std::shared_ptr<QVMessage> ownText(const std::string& text, int64_t state = kQVMessageStateSent) {
    auto message = textMessage(text);
    message->setMessageState(state);
    return message;
  }

  // Made after the base fixture's harness and released before it.
  std::shared_ptr<ChatRowHost> host = foundation::make<ChatRowHost>();
};

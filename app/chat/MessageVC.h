#pragma once

#include "app/shell/BaseViewController.h"

// The root screen of the messages tab. So far it keeps the app's push state and the tab
// marks up to date; the conversation list comes with the chat screens. Main thread only.
class MessageVC : public BaseViewController {
  FOUNDATION_CLASS(MessageVC)

 public:
  void viewDidLoad() override;
};

#pragma once

#include "app/shell/BaseViewController.h"
#include "app/shell/CallScreen.h"

// The call screen. So far only whether it runs a random call; the call itself comes with the
// call screens. Main thread only.
class VoipCallController : public BaseViewController, public CallScreen {
  FOUNDATION_CLASS(VoipCallController)

 public:
  bool isRandom() const override { return isRandom_; }
  void setIsRandom(bool random);

 private:
  bool isRandom_ = false;
};

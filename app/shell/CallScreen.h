#pragma once

// What the shell asks of an open call screen (the calls subsystem's VoipCallController, which
// builds on the shell): an incoming voice call is routed into an open random call.
class CallScreen {
 public:
  virtual ~CallScreen() = default;
  // Whether the screen runs a random call.
  virtual bool isRandom() const = 0;
};

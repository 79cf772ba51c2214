#pragma once

#include <cstdint>
#include <string>

// What the incoming call routing asks of the incoming voice screen, which it makes by class
// name (kIncomingCallScreenClass) and pushes onto the current stack. Main thread.
class IncomingCallScreen {
 public:
  virtual ~IncomingCallScreen() = default;
  // The caller's name and phone, and the call it answers.
  virtual void initWithName(const std::string& name, const std::string& phoneNo, const std::string& callId) = 0;
  // The caller's communication account (a meeting's conference id for a meeting call).
  virtual void setContactVoip(const std::string& account) = 0;
  virtual void setStatus(int64_t status) = 0;
};

inline constexpr const char* kIncomingCallScreenClass = "VoipIncomingViewController";
// The status the screen opens with: the call rings.
inline constexpr int64_t kIncomingCallRinging = 20;

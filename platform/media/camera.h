#pragma once

#include <functional>

namespace media {

// The camera as far as the system lets the app use it. Main thread; the access question's
// answer comes back on the main thread.
class Camera {
 public:
  enum class Authorization { NotDetermined, Restricted, Denied, Authorized };

  static Authorization authorizationStatus();
  // Asks the user once (the answer is kept); answers at once when asked before.
  static void requestAccess(std::function<void(bool granted)> answer);

  // --- test side -------------------------------------------------------------------------
  // The state until the user is asked, and what the user answers then.
  static void setAuthorizationForTest(Authorization state, bool userGrants = true);
  static int accessRequestsForTest();
};

}  // namespace media

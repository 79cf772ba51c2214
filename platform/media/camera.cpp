/*
 * Keeps the camera permission and a request count in file-level variables under one mutex. The
 * state starts as Authorized, so the simulated question arises only after the test setter puts it
 * at NotDetermined. Answers are settled under the lock and posted to the main run loop.
 */
#include "platform/media/camera.h"

#include <mutex>
#include <utility>

#include "platform/base/run_loop.h"

namespace media {
namespace {

std::mutex cameraLock;
Camera::Authorization cameraState = Camera::Authorization::Authorized;
bool cameraUserGrants = true;
int cameraRequests = 0;

}  // namespace

Camera::Authorization Camera::authorizationStatus() {
  std::lock_guard lock(cameraLock);
  return cameraState;
}

void Camera::requestAccess(std::function<void(bool granted)> answer) {
  bool granted = false;
  {
    std::lock_guard lock(cameraLock);
    ++cameraRequests;
    // Restricted and Denied are left as they are and answer false.
    if (cameraState == Authorization::NotDetermined) {
      cameraState = cameraUserGrants ? Authorization::Authorized : Authorization::Denied;
    }
    granted = cameraState == Authorization::Authorized;
  }
  if (answer) foundation::RunLoop::main().post([answer = std::move(answer), granted] { answer(granted); });
}

void Camera::setAuthorizationForTest(Authorization state, bool userGrants) {
  std::lock_guard lock(cameraLock);
  cameraState = state;
  cameraUserGrants = userGrants;
  cameraRequests = 0;
}

int Camera::accessRequestsForTest() {
  std::lock_guard lock(cameraLock);
  return cameraRequests;
}

}  // namespace media

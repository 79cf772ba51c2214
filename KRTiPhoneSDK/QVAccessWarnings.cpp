/*
 * Warns the user when the system denies the camera or the microphone. Both entry points first
 * check the warning switch and the system version, then get an answer from the system, and a
 * refusal ends in showAccessAlert, which builds the alert on the main thread. Nothing is returned,
 * so callers cannot learn the outcome here.
 */
#include "KRTiPhoneSDK/QVAccessWarnings.h"

#include <memory>

#include "KRTiPhoneSDK/QVMainThread.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/foundation/format.h"
#include "platform/media/audio_session.h"
#include "platform/media/camera.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/device.h"

namespace {

constexpr int64_t kVideoCallType = 1;
// The first system that answers the camera and microphone questions.
constexpr double kAccessQuestionSystem = 7.0;

// Tells the user where to allow the app access; `message` names the app with "%@". Main thread.
void showAccessAlert(const char* title, const char* message) {
  // The block keeps the bare pointers and may run after the caller has returned, so title and
  // message must be string literals or live as long.
  qvPerformOnMainThread([title, message] {
    const auto alert = foundation::make<ui::AlertView>(title, foundation::format(message, QVShareData::getBundleDisplayName()),
                                                       std::weak_ptr<ui::AlertViewDelegate>(), "确定",
                                                       std::vector<std::string>{});
    alert->show();
  });
}

void showCameraAlert() { showAccessAlert("无法使用相机", "请在“设置-隐私-相机”选项中允许【%@】访问你的相机"); }

}  // namespace

void qvWarnAboutCameraAccess(int64_t callType) {
  if (!QVShareData::sharedInstance()->isDisplayAuthWarn() || callType != kVideoCallType) return;
  if (ui::Device::current().systemVersionNumber() < kAccessQuestionSystem) return;
  switch (media::Camera::authorizationStatus()) {
    case media::Camera::Authorization::Authorized:
      return;
    case media::Camera::Authorization::Restricted:
    case media::Camera::Authorization::Denied:
      return showCameraAlert();
    case media::Camera::Authorization::NotDetermined:
      // The answer comes through the callback; whatever thread it runs on, showAccessAlert moves
      // to the main one.
      media::Camera::requestAccess([](bool granted) {
        if (!granted) showCameraAlert();
      });
      return;
  }
}

void qvAskForMicrophoneAccess() {
  if (!QVShareData::sharedInstance()->isDisplayAuthWarn()) return;
  if (ui::Device::current().systemVersionNumber() < kAccessQuestionSystem) return;
  // Unlike the camera path, no stored status is looked up: the request itself yields the answer.
  media::AudioSession::shared().requestRecordPermission([](bool granted) {
    if (!granted) showAccessAlert("无法使用麦克风", "请在“设置-隐私-麦克风”选项中允许【%@】访问你的麦克风");
  });
}

/*
 * Shows an alert when a video call starts and the user has not allowed the camera. Calls that need
 * no warning are filtered out first, then the authorization status decides between silence, the
 * alert and asking the user. Nothing is returned, so the caller learns no outcome.
 */
#include "KRTiPhoneSDK/QVCameraWarning.h"

#include <memory>

#include "KRTiPhoneSDK/QVMainThread.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/foundation/format.h"
#include "platform/media/camera.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/device.h"

namespace {

constexpr int64_t kVideoCallType = 1;
// The first system that answers the camera question.
constexpr double kCameraQuestionSystem = 7.0;

void showCameraAlert() {
  // Moves to the main thread by itself, so it can be called from whichever thread the access
  // answer arrives on.
  qvPerformOnMainThread([] {
    const auto alert = foundation::make<ui::AlertView>(
        "无法使用相机",
        foundation::format("请在“设置-隐私-相机”选项中允许【%@】访问你的相机", QVShareData::getBundleDisplayName()),
        std::weak_ptr<ui::AlertViewDelegate>(), "确定", std::vector<std::string>{});
    alert->show();
  });
}

}  // namespace

void qvWarnAboutCameraAccess(int64_t callType) {
  if (!QVShareData::sharedInstance()->isDisplayAuthWarn() || callType != kVideoCallType) return;
  if (ui::Device::current().systemVersionNumber() < kCameraQuestionSystem) return;
  switch (media::Camera::authorizationStatus()) {
    case media::Camera::Authorization::Authorized:
      return;
    case media::Camera::Authorization::Restricted:
    case media::Camera::Authorization::Denied:
      return showCameraAlert();
    case media::Camera::Authorization::NotDetermined:
      // The answer may come after this function has returned; a refusal then leads to the same
      // alert as an earlier one.
      media::Camera::requestAccess([](bool granted) {
        if (!granted) showCameraAlert();
      });
      return;
  }
}

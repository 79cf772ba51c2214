// The simulated call of a kind-1 partner (a ring-back or a busy line, never a real call) and
// the screen's sounds.
#include <random>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVManagers.h"
#include "app/shell/links/CallsVoIP.h"
#include "app/calls/VoipCallController.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/shared.h"

namespace {

constexpr const char* kSimulatedBusyText = "您拨叫的用户正忙，请稍后再拨";

// Where the simulated call's coin toss comes from.
struct SimulatedCallDice {
  std::function<uint32_t()> roll = [] {
    static std::random_device device;
    return static_cast<uint32_t>(device());
  };
};

}  // namespace

void VoipCallController::setSimulatedCallDice(std::function<uint32_t()> roll) {
  foundation::Shared<SimulatedCallDice>::instance()->roll = std::move(roll);
}

void VoipCallController::detailMachine() {
  if (userKind_ != 1) {
    later(kFailedHangupDelay, &VoipCallController::hangupCall);
    return;
  }
  if (auto voip = CallsVoIP::manager()) voip->enableLoudsSpeaker(true);
  if ((foundation::Shared<SimulatedCallDice>::instance()->roll() & 1) == 0) {
    playVoice();
    return;
  }
  RingBackSound("busy");
  showStatus(kSimulatedBusyText);
  later(kBusyHangupDelay, &VoipCallController::hangupCall);
}

void VoipCallController::playVoice() {
  RingBackSound("ringback");
  showStatus("接入中请稍后");
  std::weak_ptr<VoipCallController> weak = weakSelf<VoipCallController>();
  dispatch::Queue::main().after(kRingbackBusyDelay, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->showStatus(kSimulatedBusyText);
    // The user has left in the meantime: no busy tone and no second hang-up.
    if (self->isBack_) return;
    self->RingBackSound("busy");
    self->later(kRingbackHangupDelay, &VoipCallController::hangupCall);
  });
}

void VoipCallController::RingBackSound(const std::string& name) {
  stopPlayer();
  ringbackplayer_ = media::AudioPlayer::withContentsOf(QVDevice::getResourceBundlePath(name + ".wav"));
  if (!ringbackplayer_) return;
  ringbackplayer_->setDelegate(weakSelf<VoipCallController>());
  ringbackplayer_->setNumberOfLoops(0);
  ringbackplayer_->play();
}

void VoipCallController::stopPlayer() {
  if (!ringbackplayer_) return;
  ringbackplayer_->stop();
  ringbackplayer_->pause();
  ringbackplayer_ = nullptr;
}

/*
 * Answers a peer's request to change the media of a running call, at once or after asking the
 * user. At most one question is held, in a process-wide shared slot.
 */
#include "app/calls/MediaSwitchPrompt.h"

#include "KRTiPhoneSDK/QVManagers.h"
#include "app/shell/links/CallsVoIP.h"
#include "platform/foundation/shared.h"

namespace {

// Holds the question while it is shown: the alert keeps its delegate weakly.
struct OpenMediaSwitchPrompt {
  std::shared_ptr<MediaSwitchPrompt> prompt;
};

std::shared_ptr<MediaSwitchPrompt>& openMediaSwitchPrompt() {
  return foundation::Shared<OpenMediaSwitchPrompt>::instance()->prompt;
}

}  // namespace

void MediaSwitchPrompt::ask(const std::string& callId, int64_t mediaType) {
  auto& open = openMediaSwitchPrompt();
  if (open && open->alert_) open->alert_->dismiss(open->alert_->cancelButtonIndex(), false);
  open = nullptr;
  auto prompt = foundation::make<MediaSwitchPrompt>();
  prompt->callId_ = callId;
  prompt->mediaType_ = mediaType;
  // A request for type 0 is answered with 0 here, and the slot stays empty.
  if (mediaType != kVideoMedia) return prompt->respond(mediaType);
  prompt->alert_ = foundation::make<ui::AlertView>("", kMediaSwitchQuestion, prompt->weakSelf<MediaSwitchPrompt>(),
                                                   kMediaSwitchRefuse, std::vector<std::string>{kMediaSwitchAccept});
  // Without this owner the prompt would be destroyed when ask returns, and the alert would have no
  // delegate left to report the tap to.
  open = prompt;
  prompt->alert_->show();
}

std::shared_ptr<MediaSwitchPrompt> MediaSwitchPrompt::current() { return openMediaSwitchPrompt(); }

void MediaSwitchPrompt::clickedButton(ui::AlertView& alert, int buttonIndex) {
  auto keep = self<MediaSwitchPrompt>();
  respond(buttonIndex == alert.cancelButtonIndex() ? kVoiceMedia : mediaType_);
  // Cleared only if the slot still holds this prompt, so a newer question is kept.
  if (openMediaSwitchPrompt() == keep) openMediaSwitchPrompt() = nullptr;
}

void MediaSwitchPrompt::respond(int64_t mediaType) {
  if (auto voip = CallsVoIP::manager()) voip->responseSwitchCallMediaType(callId_, mediaType);
}

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/object.h"
#include "platform/ui/alert_view.h"

// The peer asks to turn a running call into a video call: the user is asked before the own
// camera starts, and the answer goes back to the peer (a refusal keeps the call as it is). A
// switch away from video needs no question and is granted at once. Main thread.
class MediaSwitchPrompt : public foundation::Object, public ui::AlertViewDelegate {
  FOUNDATION_CLASS(MediaSwitchPrompt)

 public:
  static constexpr int64_t kVoiceMedia = 0;
  static constexpr int64_t kVideoMedia = 1;

  // Answers the request of that call; a newer request replaces an unanswered one.
  static void ask(const std::string& callId, int64_t mediaType);
  // The question on screen, while one is.
  static std::shared_ptr<MediaSwitchPrompt> current();

  void clickedButton(ui::AlertView& alert, int buttonIndex) override;
  const std::shared_ptr<ui::AlertView>& alert() const { return alert_; }

 private:
  void respond(int64_t mediaType);

  std::string callId_;
  int64_t mediaType_ = kVideoMedia;
  std::shared_ptr<ui::AlertView> alert_;
};

inline constexpr const char* kMediaSwitchQuestion = "对方请求切换为视频通话，是否接受？";
inline constexpr const char* kMediaSwitchRefuse = "拒绝";
inline constexpr const char* kMediaSwitchAccept = "接受";

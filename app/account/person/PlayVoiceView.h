#pragma once

#include <memory>
#include <string>

#include "platform/base/timer.h"
#include "platform/media/movie_player.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"

// A small round play button with a loudspeaker that moves while another user's voice signature
// streams from its address. The view keeps the origin it is given and sizes itself. Main
// thread only.
class PlayVoiceView : public ui::View {
  FOUNDATION_CLASS(PlayVoiceView)

 public:
  // The loudspeaker's frames, shown in turn while playing; one round lasts kIconRound.
  static constexpr const char* kIconFrames[] = {"voice_left_icon_02", "voice_left_icon_03", "voice_left_icon_02",
                                                "voice_left_icon_01"};
  static constexpr double kIconRound = 0.8;

  // initWithFrame:WithUrl: (only the frame's origin counts).
  PlayVoiceView(ui::Rect frame, std::string url);
  ~PlayVoiceView() override;
  void didInit() override;

  // Starts or stops the stream; the first press makes the player.
  void btnPlayClicked();
  // The app went to the background: the stream stops and its player goes.
  void ClosePlayer();

  const std::shared_ptr<ui::Button>& buttonPlay() const { return buttonPlay_; }
  const std::shared_ptr<ui::ImageView>& voicePlayImgView() const { return voicePlayImgView_; }
  const std::shared_ptr<media::MoviePlayer>& voicePlayer() const { return voicePlayer_; }
  const std::string& voiceURL() const { return voiceURL_; }
  bool isIconAnimating() const { return iconTimer_ != nullptr; }

 private:
  void startIcon();
  void stopIcon();

  std::string voiceURL_;
  std::shared_ptr<ui::Button> buttonPlay_;
  std::shared_ptr<ui::ImageView> voicePlayImgView_;
  std::shared_ptr<media::MoviePlayer> voicePlayer_;
  std::shared_ptr<foundation::Timer> iconTimer_;
  std::size_t iconFrame_ = 0;
};

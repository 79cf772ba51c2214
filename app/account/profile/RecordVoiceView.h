#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/timer.h"
#include "platform/media/audio_player.h"
#include "platform/media/audio_recorder.h"
#include "platform/media/movie_player.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

// The voice-signature recorder: a full-window overlay where the user holds a button to record
// (at most 20 s), listens to the take, records again and saves. Saving hands the caller an MP3
// made from the take and its length in whole seconds; with an existing voice signature the
// overlay opens on it and can play it. Main thread only.
class RecordVoiceView : public ui::View, public media::AudioPlayerDelegate {
  FOUNDATION_CLASS(RecordVoiceView)

 public:
  // (MP3 file path, seconds).
  using RecordResult = std::function<void(const std::string& mp3Path, int seconds)>;

  static constexpr int kOverlayTag = -999;
  static constexpr int kMaxSeconds = 20;
  // A take this long or shorter is refused.
  static constexpr double kShortestTake = 1.0;
  static constexpr const char* kTooShortText = "录音时间过短";

  using ui::View::View;
  ~RecordVoiceView() override;

  // Replaces a recorder overlay the key window shows by a new one over the whole window.
  static std::shared_ptr<RecordVoiceView> ShowRecordVoiceView(RecordResult result);

  void setUpBtns();
  // Touch down on the record button: a new take begins.
  void btnDownClicked();
  // Touch up inside it: the take ends, and is converted unless it was too short.
  void btnUpClicked();
  void btnPlayClicked();
  void btnAgainClicked();
  void btnSaveClicked();
  // Closes the overlay (the close button too).
  void hiddenShareView();
  // The app went to the background: streaming playback stops.
  void ClosePlayer();

  void didFinishPlaying(media::AudioPlayer& player, bool successfully) override;

  // The take and its MP3.
  static std::string recordedFilePath();
  static std::string mp3FilePath();

  const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }
  const std::shared_ptr<ui::Button>& btnDown() const { return btnDown_; }
  const std::shared_ptr<ui::Button>& btnPlay() const { return btnPlay_; }
  const std::shared_ptr<ui::Button>& btnAgain() const { return btnAgain_; }
  const std::shared_ptr<ui::Button>& btnSave() const { return btnSave_; }
  const std::shared_ptr<ui::Button>& btnClose() const { return btnClose_; }
  const std::shared_ptr<ui::Label>& labelTime() const { return labelTime_; }
  const std::shared_ptr<ui::View>& recordPanel() const { return recordPanel_; }
  const std::shared_ptr<ui::View>& resultPanel() const { return resultPanel_; }
  bool isRecording() const { return recorder_ != nullptr; }
  int seconds() const { return seconds_; }
  const std::string& convertedMp3() const { return mp3FilePath_; }
  const std::shared_ptr<media::AudioPlayer>& player() const { return player_; }
  const std::shared_ptr<media::MoviePlayer>& voicePlayer() const { return voicePlayer_; }

 private:
  void buildRecordPanel(double width, double height);
  void buildTimeLabel(double width, double height);
  void buildResultPanel();
  void showResultPanel(bool result);
  void showSeconds();
  void tick();
  void stopTimer();
  void audioPCMtoMP3();
  void closePlayerView();

  RecordResult recordreSult_;
  std::shared_ptr<ui::View> viewBottom_;
  std::shared_ptr<ui::View> recordPanel_;
  std::shared_ptr<ui::View> resultPanel_;
  std::shared_ptr<ui::Button> btnDown_;
  std::shared_ptr<ui::Button> btnPlay_;
  std::shared_ptr<ui::Button> btnAgain_;
  std::shared_ptr<ui::Button> btnSave_;
  std::shared_ptr<ui::Button> btnClose_;
  std::shared_ptr<ui::Label> labelTime_;
  std::shared_ptr<foundation::Timer> timer_;
  int seconds_ = 0;
  double dateCurrent_ = 0;
  std::unique_ptr<media::AudioRecorder> recorder_;
  std::shared_ptr<media::AudioPlayer> player_;
  std::shared_ptr<media::MoviePlayer> voicePlayer_;
  std::string mp3FilePath_;
};

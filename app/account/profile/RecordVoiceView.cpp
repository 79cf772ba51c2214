/*
 * Runs an overlay that records a voice take, converts it to MP3 and hands path and length to a
 * callback. Touch down starts the recorder and a one-second timer, touch up stops both, and a long
 * enough take is converted and loaded into player_. The record panel and the result panel occupy
 * the same place, and showing one hides the other. Playback has two sources, the stored signature
 * in voicePlayer_ and the new take in player_; whether mp3FilePath_ is empty decides between them.
 * setUpBtns has to run before the button handlers, because it builds the views they use.
 */
#include "app/account/profile/RecordVoiceView.h"

#include <utility>

#include "app/account/profile/VoiceMp3.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/models/UserModel.h"
#include "platform/base/clock.h"
#include "platform/foundation/files.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/media/audio_session.h"
#include "platform/media/caf_file.h"
#include "platform/ui/application.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace {

constexpr double kVoiceSlide = 0.25;
constexpr double kVoiceRecordButton = 100;
constexpr double kVoiceSideButton = 60;
constexpr double kVoicePanelHeight = 130;
constexpr double kVoiceTimeFont = 35;
constexpr double kTooShortNoticeSeconds = 2;
constexpr double kTakeSampleRate = 11025.0;
constexpr std::uint32_t kTakeChannels = 2;
constexpr float kTakeVolume = 5.0f;

std::shared_ptr<ui::Button> voiceButton(ui::Rect frame, const char* image) {
  auto button = foundation::make<ui::Button>(frame);
  button->setImage(ui::Image::named(image));
  return button;
}

}  // namespace

// The take and its MP3 have fixed names, so a new take goes to the same paths as the one before.
// Whoever wants to keep an MP3 has to copy or upload it before the next conversion.
std::string RecordVoiceView::recordedFilePath() { return foundation::files::documentsDir() + "/downloadFile.caf"; }

std::string RecordVoiceView::mp3FilePath() { return foundation::files::documentsDir() + "/downloadFile.mp3"; }

// The observer is registered under the raw this pointer, so it has to be removed before that
// address can belong to another object.
RecordVoiceView::~RecordVoiceView() {
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  if (timer_) timer_->invalidate();
  if (voicePlayer_) voicePlayer_->stop();
}

// Returns null when there is no key window, and the callback is then never called. The callback is
// stored before setUpBtns makes the overlay usable.
std::shared_ptr<RecordVoiceView> RecordVoiceView::ShowRecordVoiceView(RecordResult result) {
  auto window = ui::Application::shared().keyWindow();
  if (!window) return nullptr;
  // The old overlay is looked up before the new one gets the same tag, so the search cannot find
  // the new one. It is removed at once, without the closing slide and without a call to its
  // callback.
  if (auto old = window->viewWithTag(kOverlayTag)) old->removeFromSuperview();
  auto view = foundation::make<RecordVoiceView>(window->bounds());
  view->setTag(kOverlayTag);
  window->addSubview(view);
  view->recordreSult_ = std::move(result);
  view->setUpBtns();
  return view;
}

void RecordVoiceView::setUpBtns() {
  // The handler holds a weak pointer, so the notification centre does not keep a closed overlay
  // alive.
  foundation::NotificationCenter::defaultCenter().addObserver(this, kNotificationGoToBackground,
                                                              [weak = weakSelf<RecordVoiceView>()](const auto&) {
                                                                if (auto self = weak.lock()) self->ClosePlayer();
                                                              });
  const double width = ui::Screen::main().bounds().width();
  const double height = ui::Screen::main().bounds().height();
  // Starts one full height below the top of the overlay; the animation at the end of this method
  // slides it in. On a screen 568 high, y goes from 568 to 0.
  viewBottom_ = foundation::make<ui::View>(ui::Rect{0, height, width, height});
  viewBottom_->setBackgroundColor(ui::Color::white(0, 0.5));
  addSubview(viewBottom_);
  btnClose_ = voiceButton({width - 55, 22, 40, 40}, "pop_close");
  btnClose_->addTarget(weakSelf<RecordVoiceView>(), &RecordVoiceView::hiddenShareView, ui::ControlEvent::TouchUpInside);
  viewBottom_->addSubview(btnClose_);
  buildRecordPanel(width, height);
  buildTimeLabel(width, height);
  // Has to come after buildRecordPanel, whose frames it copies.
  buildResultPanel();

  const auto user = UserModel::sharedInstance();
  if (!user->voiceUrl().empty()) {
    voicePlayer_ = foundation::make<media::MoviePlayer>(user->voiceUrl());
    // When the stored signature ends by itself the play button is still selected, so running its
    // handler takes the stop branch and clears the selection.
    voicePlayer_->setPlaybackDidFinish([weak = weakSelf<RecordVoiceView>()] {
      if (auto self = weak.lock()) self->btnPlayClicked();
    });
    labelTime_->setText(foundation::format("00:%02d:00", static_cast<int>(user->voiceDuration())));
    // There is no new take yet, so this button can do no more than close the overlay.
    // btnDownClicked puts the save image back.
    btnSave_->setImage(ui::Image::named("close_voice"));
  }
  showResultPanel(voicePlayer_ != nullptr);
  ui::View::animate(kVoiceSlide, 0, {}, [this, width, height] { viewBottom_->setFrame({0, 0, width, height}); });
}

void RecordVoiceView::buildRecordPanel(double width, double height) {
  recordPanel_ = foundation::make<ui::View>(ui::Rect{0, height - 160, width, kVoicePanelHeight});
  btnDown_ = voiceButton({(width - kVoiceRecordButton) / 2, 10, kVoiceRecordButton, kVoiceRecordButton},
                         "sound_recording01");
  btnDown_->addTarget(weakSelf<RecordVoiceView>(), &RecordVoiceView::btnDownClicked, ui::ControlEvent::TouchDown);
  btnDown_->addTarget(weakSelf<RecordVoiceView>(), &RecordVoiceView::btnUpClicked, ui::ControlEvent::TouchUpInside);
  recordPanel_->addSubview(btnDown_);
  auto hint = foundation::make<ui::Label>(ui::Rect{0, btnDown_->frame().maxY() + 5, width, 16});
  hint->setText("按住说话");
  hint->setFont(ui::Font::system(13));
  hint->setTextColor(ui::Color::white());
  hint->setTextAlignment(ui::TextAlignment::Center);
  recordPanel_->addSubview(hint);
  viewBottom_->addSubview(recordPanel_);
}

void RecordVoiceView::buildTimeLabel(double width, double height) {
  const double line = ui::Font::system(kVoiceTimeFont).lineHeight();
  labelTime_ = foundation::make<ui::Label>(ui::Rect{0, (height - line) / 2 - 30, width, line});
  labelTime_->setFont(ui::Font::system(kVoiceTimeFont));
  labelTime_->setTextColor(ui::Color::white());
  labelTime_->setTextAlignment(ui::TextAlignment::Center);
  labelTime_->setText("00:00:00");
  viewBottom_->addSubview(labelTime_);
  auto limit = foundation::make<ui::Label>(ui::Rect{0, labelTime_->frame().maxY() + 5, width, 20});
  limit->setText(foundation::format("————限%d秒以内————", kMaxSeconds));
  limit->setFont(ui::Font::system(12));
  limit->setTextColor(ui::Color::white());
  limit->setTextAlignment(ui::TextAlignment::Center);
  viewBottom_->addSubview(limit);
}

// Takes over the frames of recordPanel_ and btnDown_, so the play button lies exactly where the
// record button was and nothing shifts when the panels swap.
void RecordVoiceView::buildResultPanel() {
  const double width = ui::Screen::main().bounds().width();
  resultPanel_ = foundation::make<ui::View>(recordPanel_->frame());
  btnPlay_ = voiceButton(btnDown_->frame(), "play01");
  btnPlay_->setImage(ui::Image::named("suspend01"), ui::ControlState::Selected);
  btnPlay_->addTarget(weakSelf<RecordVoiceView>(), &RecordVoiceView::btnPlayClicked, ui::ControlEvent::TouchUpInside);
  // Centres the smaller side buttons on the play button: its middle is at 10 + 50 = 60, so they
  // start at 60 - 30 = 30.
  const double sideY = btnPlay_->frame().midY() - kVoiceSideButton / 2;
  btnAgain_ = voiceButton({30, sideY, kVoiceSideButton, kVoiceSideButton}, "again");
  btnAgain_->addTarget(weakSelf<RecordVoiceView>(), &RecordVoiceView::btnAgainClicked, ui::ControlEvent::TouchUpInside);
  // The sum works out to width - 90, which leaves 30 at the right edge, the same as btnAgain_ has
  // at the left. For width 320 it is 20 + 210 = 230, and the button ends at 290.
  btnSave_ = voiceButton(
      {(width - 220 - kVoiceSideButton) / 2 + btnPlay_->frame().maxX(), sideY, kVoiceSideButton, kVoiceSideButton},
      "save_voice");
  btnSave_->addTarget(weakSelf<RecordVoiceView>(), &RecordVoiceView::btnSaveClicked, ui::ControlEvent::TouchUpInside);
  resultPanel_->addSubview(btnPlay_);
  resultPanel_->addSubview(btnAgain_);
  resultPanel_->addSubview(btnSave_);
  viewBottom_->addSubview(resultPanel_);
}

void RecordVoiceView::showResultPanel(bool result) {
  resultPanel_->setHidden(!result);
  recordPanel_->setHidden(result);
}

// Seconds stand in the middle field and the outer two stay zero: 7 gives "00:07:00".
void RecordVoiceView::showSeconds() { labelTime_->setText(foundation::format("%02d:%02d:%02d", 0, seconds_, 0)); }

void RecordVoiceView::stopTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void RecordVoiceView::btnDownClicked() {
  btnSave_->setImage(ui::Image::named("save_voice"));
  showResultPanel(false);
  stopTimer();
  seconds_ = 0;
  // The start time is kept apart from seconds_, because the count moves in whole steps and is too
  // coarse for the shortest-take check.
  dateCurrent_ = foundation::clock().now();
  labelTime_->setText("00:00:00");
  // The session has to allow input before the recorder starts. A converted take switches it back
  // to SoloAmbient.
  media::AudioSession::shared().setCategory(media::AudioSession::Category::PlayAndRecord);

  recorder_ = media::AudioRecorder::withURL(recordedFilePath(),
                                            {media::caf::kLinearPcm, kTakeSampleRate, kTakeChannels, 0});
  if (recorder_ && recorder_->prepareToRecord()) recorder_->recordForDuration(kMaxSeconds);
  timer_ = foundation::Timer::scheduled(1.0, true, [weak = weakSelf<RecordVoiceView>()](foundation::Timer&) {
    if (auto self = weak.lock()) self->tick();
  });
  // The first tick comes at once instead of after a second, so the count includes the second in
  // progress. A take held for 3.5 s has ticked at 0, 1, 2 and 3 and reports 4 seconds.
  timer_->fire();
}

void RecordVoiceView::tick() {
  ++seconds_;
  showSeconds();
  if (seconds_ >= kMaxSeconds) {
    // The count shows the limit; the recorder itself ends at the limit's length of sound, even
    // while the button is still held.
    stopTimer();
    // recorder_ stays set here, so a touch up after the limit still finds a take and converts it.
    showResultPanel(true);
  }
}

void RecordVoiceView::btnUpClicked() {
  // Remembered before the reset below. A touch up without a recorder just stops the timer and
  // leaves the panels and the last MP3 as they are.
  const bool hadTake = recorder_ != nullptr;
  if (recorder_) recorder_->stop();
  recorder_.reset();
  stopTimer();
  if (!hadTake) return;
  // Measures real time: a press of 0.9 s has already counted to 1 but is refused here, and so is
  // one of exactly 1.0 s.
  if (foundation::clock().now() - dateCurrent_ <= kShortestTake) {
    labelTime_->setText("00:00:00");
    showResultPanel(false);
    auto hud = ui::ProgressHud::show(*this, true);
    hud->setMode(ui::ProgressHudMode::Text);
    hud->setLabelText(kTooShortText);
    hud->setMargin(10);
    // The notice takes no touches, so the user can press the record button again while it is still
    // showing.
    hud->setUserInteractionEnabled(false);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, kTooShortNoticeSeconds);
    return;
  }
  audioPCMtoMP3();
  showResultPanel(true);
}

void RecordVoiceView::audioPCMtoMP3() {
  const std::string path = mp3FilePath();
  const auto outcome = voice_mp3::audioPCMtoMP3(recordedFilePath(), path);
  if (outcome != voice_mp3::Conversion::Converted) {
    // Nothing to hand over: the save button then just closes the overlay.
    foundation::log("voice signature not converted: %d", static_cast<int>(outcome));
    // Clears what an earlier take may have left, so that saving cannot hand over the previous MP3
    // in place of the failed one.
    mp3FilePath_.clear();
    player_.reset();
    return;
  }
  // Set before the player is tried: a take that cannot be played back here can still be saved.
  mp3FilePath_ = path;
  player_ = media::AudioPlayer::withContentsOf(path);
  if (player_) {
    player_->setVolume(kTakeVolume);
    player_->setDelegate(weakSelf<RecordVoiceView>());
  } else {
    foundation::log("voice signature player failed: %@", path);
  }
  media::AudioSession::shared().setCategory(media::AudioSession::Category::SoloAmbient);
}

// The stored signature is played while there is no converted take. For it the button's selected
// state is the one record of whether it is playing, whereas player_ can be asked directly.
void RecordVoiceView::btnPlayClicked() {
  if (voicePlayer_ && mp3FilePath_.empty()) {
    if (btnPlay_->isSelected()) {
      voicePlayer_->stop();
    } else {
      voicePlayer_->play();
    }
    btnPlay_->setSelected(!btnPlay_->isSelected());
    return;
  }
  if (!player_) return;
  if (player_->isPlaying()) {
    player_->pause();
    btnPlay_->setSelected(false);
  } else {
    player_->play();
    btnPlay_->setSelected(true);
  }
}

void RecordVoiceView::didFinishPlaying(media::AudioPlayer&, bool) { btnPlay_->setSelected(false); }

// Goes back to the record panel but keeps mp3FilePath_ and player_; the next conversion replaces
// or clears them.
void RecordVoiceView::btnAgainClicked() {
  showResultPanel(false);
  labelTime_->setText("00:00:00");
  if (voicePlayer_) voicePlayer_->stop();
  btnPlay_->setSelected(false);
  if (player_ && player_->isPlaying()) player_->pause();
}

void RecordVoiceView::btnSaveClicked() {
  // The callback runs before the closing animation starts, while the overlay and its path are
  // still there.
  if (recordreSult_ && !mp3FilePath_.empty()) recordreSult_(mp3FilePath_, seconds_);
  hiddenShareView();
}

void RecordVoiceView::hiddenShareView() {
  if (player_ && player_->isPlaying()) player_->pause();
  if (voicePlayer_) voicePlayer_->stop();
  const double width = ui::Screen::main().bounds().width();
  const double height = ui::Screen::main().bounds().height();
  ui::View::animate(
      kVoiceSlide, 0, {},
      [this, width, height] {
        viewBottom_->setFrame({0, height, width, height});
        setAlpha(0);
      },
      [self = weakSelf<RecordVoiceView>()](bool) {
        if (auto view = self.lock()) {
          view->viewBottom_->removeFromSuperview();
          view->removeFromSuperview();
        }
      });
}

void RecordVoiceView::ClosePlayer() {
  btnPlay_->setSelected(false);
  closePlayerView();
}

// Drops the streaming player for good: setUpBtns is the one place that creates it, so this overlay
// does not resume the stored signature.
void RecordVoiceView::closePlayerView() {
  if (!voicePlayer_) return;
  voicePlayer_->stop();
  voicePlayer_.reset();
}

#include "app/account/person/PlayVoiceView.h"

#include <iterator>
#include <utility>

#include "app/shell/AppDelegate.h"
#include "app/shell/categories/View+AddLayer.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/color.h"
#include "platform/ui/image.h"

namespace {

constexpr double kPlayButtonSide = 35;
constexpr const char* kIconRest = "voice_left_icon_01";

}  // namespace

PlayVoiceView::PlayVoiceView(ui::Rect frame, std::string url) : ui::View(frame), voiceURL_(std::move(url)) {}

PlayVoiceView::~PlayVoiceView() {
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  if (iconTimer_) iconTimer_->invalidate();
  if (voicePlayer_) voicePlayer_->stop();
}

void PlayVoiceView::didInit() {
  ui::View::didInit();
  buttonPlay_ = foundation::make<ui::Button>(ui::Rect{2, 2, kPlayButtonSide, kPlayButtonSide});
  buttonPlay_->setImage(ui::Image::named("play_voice"));
  buttonPlay_->setImage(ui::Image::named("suspend_voice"), ui::ControlState::Selected);
  buttonPlay_->addTarget(weakSelf<PlayVoiceView>(), &PlayVoiceView::btnPlayClicked, ui::ControlEvent::TouchUpInside);
  voicePlayImgView_ = foundation::make<ui::ImageView>(ui::Rect{buttonPlay_->frame().maxX() + 2, 5, 26, 29});
  voicePlayImgView_->setImage(ui::Image::named(kIconRest));
  const ui::Point origin = frame().origin;
  setFrame({origin.x, origin.y, voicePlayImgView_->frame().maxX() + 2, 39});
  auto background = foundation::make<ui::ImageView>(bounds());
  background->setImage(ui::Image::named("bg_music"));
  addSubview(background);
  addSubview(buttonPlay_);
  addSubview(voicePlayImgView_);
  ViewAddLayer::addborderColor(*this, ui::Color::white(1, 1), 1.3, 19.5);
  foundation::NotificationCenter::defaultCenter().addObserver(this, kNotificationGoToBackground,
                                                              [weak = weakSelf<PlayVoiceView>()](const auto&) {
                                                                if (auto self = weak.lock()) self->ClosePlayer();
                                                              });
}

void PlayVoiceView::btnPlayClicked() {
  if (!voicePlayer_) {
    voicePlayer_ = foundation::make<media::MoviePlayer>(voiceURL_);
    // At the end the button is pressed again, which stops and resets it.
    voicePlayer_->setPlaybackDidFinish([weak = weakSelf<PlayVoiceView>()] {
      if (auto self = weak.lock()) self->btnPlayClicked();
    });
  }
  if (buttonPlay_->isSelected()) {
    voicePlayer_->stop();
    stopIcon();
  } else {
    voicePlayer_->play();
    startIcon();
  }
  buttonPlay_->setSelected(!buttonPlay_->isSelected());
}

void PlayVoiceView::ClosePlayer() {
  buttonPlay_->setSelected(false);
  stopIcon();
  if (!voicePlayer_) return;
  voicePlayer_->stop();
  voicePlayer_.reset();
}

void PlayVoiceView::startIcon() {
  stopIcon();
  const double step = kIconRound / static_cast<double>(std::size(kIconFrames));
  iconTimer_ = foundation::Timer::scheduled(step, true, [weak = weakSelf<PlayVoiceView>()](foundation::Timer&) {
    auto self = weak.lock();
    if (!self) return;
    self->voicePlayImgView_->setImage(ui::Image::named(kIconFrames[self->iconFrame_]));
    self->iconFrame_ = (self->iconFrame_ + 1) % std::size(kIconFrames);
  });
}

void PlayVoiceView::stopIcon() {
  if (iconTimer_) iconTimer_->invalidate();
  iconTimer_.reset();
  iconFrame_ = 0;
  voicePlayImgView_->setImage(ui::Image::named(kIconRest));
}

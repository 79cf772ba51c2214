/*
 * Builds and fills a chat-bubble row for one message of a bottle conversation. The layout builder
 * creates the subviews, awakeFromNib styles them, and setDriftDetails puts in one message and then
 * lays the row out for its side. The row's height is worked out separately by a static function
 * that repeats the layout's arithmetic without a cell, so margins, font size and picture ratio
 * must change in both places together.
 */
#include "app/discovery/bottles/SecertDetailCell.h"

#include <algorithm>

#include "app/shell/AppGeneral.h"
#include "app/shell/categories/View+AddLayer.h"
#include "platform/ui/color.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/nib.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"

namespace {

constexpr double kBubbleCornerRadius = 6.89;
constexpr double kGuideWidth = 10;
constexpr double kGuideHeight = 11.5;

// Layout and height calculation both take the width from here, so they wrap the text at the same
// point.
double bottleScreenWidth() { return ui::Screen::main().bounds().width(); }

}  // namespace

void SecertDetailCell::registerLayout() {
  ui::Nib::registerLayout(kLayoutName, [] {
    auto cell = foundation::make<SecertDetailCell>(ui::TableViewCellStyle::Default, kIdentifier);
    cell->setFrame({0, 0, bottleScreenWidth(), kMinimumHeight});
    cell->contentView().setFrame(cell->bounds());
    cell->setBackgroundColor(ui::Color::clear());
    // Only the head gets a frame here; the other parts stay without one until
    // setUpViewFramesWithIsSend runs.
    cell->imgHead_ = foundation::make<ui::ImageView>(ui::Rect{15, 10, kHeadSide, kHeadSide});
    cell->imgGuide_ = foundation::make<ui::ImageView>();
    cell->viewBubble_ = foundation::make<ui::View>();
    cell->labelContent_ = foundation::make<ui::Label>();
    cell->labelContent_->setFont(ui::Font::system(kFontSize));
    cell->labelContent_->setNumberOfLines(0);
    cell->imgContent_ = foundation::make<ui::ImageView>();
    cell->viewBubble_->addSubview(cell->labelContent_);
    cell->viewBubble_->addSubview(cell->imgContent_);
    for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>>{cell->imgHead_, cell->imgGuide_,
                                                                            cell->viewBubble_}) {
      cell->contentView().addSubview(part);
    }
    return ui::NibContents{{cell}, nullptr};
  });
}

void SecertDetailCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  ViewAddLayer::addlayerRadius(*imgHead_, kBubbleCornerRadius);
  ViewAddLayer::addlayerRadius(*viewBubble_, kBubbleCornerRadius);
  imgContent_->setUserInteractionEnabled(true);
  auto tap = foundation::make<ui::TapGestureRecognizer>();
  // The target is weak because the cell owns the picture, which holds the recognizer; a strong one
  // would keep the cell alive in a cycle.
  tap->addTarget(weakSelf<SecertDetailCell>(), &SecertDetailCell::tapImgClicked);
  imgContent_->addGestureRecognizer(tap);
}

// Picture visibility and text must be set before the closing layout call, which reads both back
// from the views. Each branch sets the hidden flag, so a reused cell does not keep the state of
// its previous message.
void SecertDetailCell::setDriftDetails(const DriftDetailsMD& details, bool isSend) {
  ulrImg_ = details.bottleImage();
  imgGuide_->setImage(ui::Image::named(isSend ? "guide_left" : "guide_right"));
  std::string text;
  if (isSend) {
    text = details.bottleText();
    imgContent_->setHidden(details.bottleImage().empty());
    ui::WebImage::setImage(*imgHead_, details.senderHeadImage(), ui::Image::named("logo"));
    ui::WebImage::setImage(*imgContent_, details.bottleImage(), nullptr);
  } else {
    text = details.replyText();
    imgContent_->setHidden(true);
    ui::WebImage::setImage(*imgHead_, details.catcherHeadImage(), ui::Image::named("logo"));
  }
  labelContent_->setText(text);
  labelContent_->setAttributedText(AppGeneral::attributeString(text, kLineSpacing));
  setUpViewFramesWithIsSend(isSend);
}

// Places head, pointer and bubble so that the pointer touches the bubble. For W = 320 the sent
// side has the head at 15 to 75, the pointer at 85 to 95 and the bubble at 95 to 305; the received
// side mirrors this with the bubble at 15 to 225.
void SecertDetailCell::setUpViewFramesWithIsSend(bool isSend) {
  const double width = bottleScreenWidth();
  const double bubbleWidth = width - 110;
  const double textWidth = bubbleWidth - 20;
  const double textHeight = AppGeneral::sizeAutoline(labelContent_->text(), kFontSize, textWidth, kLineSpacing);
  labelContent_->setFrame({10, 10, textWidth, textHeight});
  if (isSend) {
    imgHead_->setFrame({15, 10, kHeadSide, kHeadSide});
    const ui::Rect head = imgHead_->frame();
    imgGuide_->setFrame({head.maxX() + 10, head.midY() - kGuideHeight / 2, kGuideWidth, kGuideHeight});
    imgContent_->setFrame({10, labelContent_->frame().maxY() + 10, textWidth, textWidth * kPictureRatio});
    // A hidden picture still gets a frame, so the bubble's end must come from the text in that
    // case.
    const double bottom = imgContent_->isHidden() ? labelContent_->frame().maxY() : imgContent_->frame().maxY();
    viewBubble_->setFrame({imgGuide_->frame().maxX(), head.minY(), bubbleWidth, bottom + 10});
  } else {
    imgHead_->setFrame({width - 75, 10, kHeadSide, kHeadSide});
    const ui::Rect head = imgHead_->frame();
    imgGuide_->setFrame({head.minX() - 20, head.midY() - kGuideHeight / 2, kGuideWidth, kGuideHeight});
    viewBubble_->setFrame({15, head.minY(), bubbleWidth, labelContent_->frame().maxY() + 10});
  }
  viewBubble_->setBackgroundColor(ui::Color::white());
  labelContent_->setTextColor(ui::Color::hex("3c3f41"));
  ui::Rect guide = imgGuide_->frame();
  // A one-line bubble is shorter than the head, so the pointer follows whichever centre is higher.
  // With text 17 high the bubble is 37 high and centred at 28.5, against 40 for the head, so the
  // pointer starts at 22.75.
  guide.origin.y = std::min(imgHead_->frame().midY(), viewBubble_->frame().midY()) - kGuideHeight / 2;
  imgGuide_->setFrame(guide);
}

// Here `headImg` only decides whether picture space is added: any non-empty string does it. The
// text width is W - 130, as in the layout. The 35 is 10 above the bubble, 10 + 10 inside it and 5
// below. At W = 320, text 17 high gives 52, raised to 80; with a picture it gives 52 + 117.42 + 10
// = 179.42.
double SecertDetailCell::cellHeightWithContent(const std::string& content, const std::string& headImg, bool) {
  const double textWidth = bottleScreenWidth() - 95 - 15 - 20;
  double height = AppGeneral::sizeAutoline(content, kFontSize, textWidth, kLineSpacing) + 20 + 15;
  if (!headImg.empty()) height += textWidth * kPictureRatio + 10;
  return std::max(height, kMinimumHeight);
}

void SecertDetailCell::tapImgClicked() {
  auto ctrl = weakCtrl_.lock();
  // The viewer needs an address, a controller that is still alive and a picture already in the
  // view; otherwise the tap does nothing.
  if (ulrImg_.empty() || !ctrl || !imgContent_->image()) return;
  BaseViewController::PhotoDic dic;
  dic.imageURLs = {ulrImg_};
  dic.imageViews = {imgContent_};
  dic.currentIndex = 0;
  ctrl->showImgWithDic(dic);
}

/*
 * Shows one explanatory picture in a scroll view, chosen by the page title. showGuide() stores the
 * title and pushes the page; viewDidLoad() turns the title into a picture name through pictureOf()
 * and sizes the image view and the scroll area from the picture.
 */
#include "app/economy/MactutorialViewController.h"

#include <array>
#include <string_view>
#include <utility>

#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

std::string MactutorialViewController::pictureOf(const std::string& title) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kGuidePictures{{
      {kLevelTitle, kLevelPicture},
      {"收徒说明", "Teacherandpupil.jpg"},
      {"经验值说明", "experice_introduce.jpg"},
  }};
  for (const auto& [pageTitle, picture] : kGuidePictures) {
    // The title must match exactly.
    if (pageTitle == title) return std::string(picture);
  }
  return "";
}

void MactutorialViewController::showGuide(ui::ViewController& opener, const std::string& title) {
  auto navigation = opener.navigationController();
  if (!navigation) return;
  auto guide = foundation::make<MactutorialViewController>();
  // The title is set before the push because viewDidLoad() reads it only once, to choose the
  // picture.
  guide->setTitleStr(title);
  guide->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(guide, true);
}

void MactutorialViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavStaus(1, kLevelTitle, true);
  scrollviewMain_ = foundation::make<ui::ScrollView>(view()->bounds());
  scrollviewMain_->setShowsVerticalScrollIndicator(false);
  scrollviewMain_->setShowsHorizontalScrollIndicator(false);
  scrollviewMain_->setBounces(true);
  scrollviewMain_->setDelegate(weakSelf<MactutorialViewController>());
  view()->addSubview(scrollviewMain_);

  // An empty title keeps this default. A title without a picture gives "", so no image is looked
  // up and the height below becomes 0.
  std::string picture = kLevelPicture;
  if (!titleStr_.empty()) {
    picture = pictureOf(titleStr_);
    changeTitle(titleStr_);
  }
  const auto image = picture.empty() ? nullptr : ui::Image::named(picture);
  const double width = ui::Screen::main().bounds().width();
  const ui::Size size = image ? image->size() : ui::Size{};
  // A picture the bundle lacks has no size: the page stays empty rather than dividing by zero.
  const double height = size.width > 0 ? size.height * width / size.width : 0;
  imageMain_ = foundation::make<ui::ImageView>(ui::Rect{0, 0, width, height});
  imageMain_->setImage(image);
  scrollviewMain_->addSubview(imageMain_);
  scrollviewMain_->setContentSize({width, height});
}

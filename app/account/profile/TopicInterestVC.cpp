/*
 * Draws a topic picker from one list, arrSelect_, which both the catalogue buttons and the upper
 * row of removable buttons are rendered from. loadView builds the scroll views, then viewDidLoad
 * requests the catalogue, and its reply runs setUpSelectView, which fills arrSelect_ from
 * strInterest_ and lays out the pages. A click changes arrSelect_ and calls UpDateSelectBtn, which
 * recolours the catalogue, rebuilds the upper area and moves everything below it. Completing joins
 * the list into one text and either posts it to the server or announces it directly. Callbacks
 * hold the screen weakly, so a late reply or timer does not keep it alive.
 */
#include "app/account/profile/TopicInterestVC.h"

#include <algorithm>

#include "app/account/profile/ProfileUpdate.h"
#include "app/account/profile/WordButton.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/models/UserModel.h"
#include "app/shell/categories/View+AddLayer.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/text.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_item.h"
#include "platform/ui/screen.h"

namespace {

using foundation::Value;

constexpr double kGuideTop = 64;
constexpr double kGuideHeight = 40;
constexpr double kCatalogueGap = 10;    // between two catalogue buttons
constexpr double kCataloguePadding = 18;
constexpr double kChosenPadding = 40;   // room for the cross
constexpr double kChosenGap = 10;
constexpr double kTopicSideMargin = 20;

double screenWidth() { return ui::Screen::main().bounds().width(); }
// The 40 is kTopicSideMargin on both sides. Line positions are counted from 0 and shifted by 20
// when a button is placed, so a button that fits the limit ends at least 20 short of the screen's
// right edge.
double lineLimit() { return screenWidth() - 40; }

}  // namespace

void TopicInterestVC::loadView() {
  ui::ViewController::loadView();
  const double width = screenWidth();
  auto guide = foundation::make<ui::View>(ui::Rect{0, kGuideTop, width, kGuideHeight});
  auto label = foundation::make<ui::Label>(ui::Rect{15, 0, width - 30, kGuideHeight});
  label->setText("选择你感兴趣的话题，最多可选9个");
  label->setFont(ui::Font::system(14));
  label->setTextColor(ui::Color::hex("808080"));
  guide->addSubview(label);
  labelGuide_ = label;
  view()->addSubview(guide);
  scroViewUp_ = foundation::make<ui::ScrollView>(ui::Rect{0, guide->frame().maxY(), width, kUpperMinHeight});
  view()->addSubview(scroViewUp_);
  // The frame stays empty here because its top depends on the category bar, which exists only
  // after the catalogue reply; placeBelowUpper sets it then.
  scroViewDown_ = foundation::make<ui::ScrollView>(ui::Rect{});
  // Paging makes the view rest on whole screen widths, which didEndDecelerating relies on when it
  // turns an offset into a category index.
  scroViewDown_->setPagingEnabled(true);
  view()->addSubview(scroViewDown_);
}

void TopicInterestVC::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::white());
  setNavStaus(1, "兴趣话题", true);
  addItemWithTitle<TopicInterestVC>("完成", "", &TopicInterestVC::btnCompleteClicked, false);
  scroViewDown_->setDelegate(weakSelf<TopicInterestVC>());
  getHobby();
}

void TopicInterestVC::getHobby() {
  HYActivityIndicator::startActivityAnimation(*view());
  std::weak_ptr<TopicInterestVC> weak = weakSelf<TopicInterestVC>();
  // The reply's "hobby" is itself a text holding JSON, so it is parsed a second time and must
  // yield an array. On a failed result or any other shape arrayHobby_ stays as it was and no
  // category bar is built.
  NetWorkConnect::manager()->postDataWith(Value(), kTopicCataloguePath, [weak](const Value& reply, const auto&) {
    auto self = weak.lock();
    if (!self || replyResult(reply) != kResultSuccess) return;
    const auto categories = AppGeneral::dictionaryWithJsonString(foundation::textOf(foundation::get(reply, "hobby")));
    if (!categories || !categories->is_array()) return;
    self->arrayHobby_ = *categories;
    self->setUpSelectView();
  });
}

void TopicInterestVC::setUpSelectView() {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> pages;
  // names and pages are filled in step, so index i means the same category in the bar, in the
  // pages and in arrayHobby_. scroViewToCatory depends on that shared order.
  for (const Value& category : arrayHobby_) {
    names.push_back(foundation::textOf(foundation::get(category, "name")));
    pages.push_back(foundation::text::split(foundation::textOf(foundation::get(category, "value")), ","));
  }
  std::weak_ptr<TopicInterestVC> weak = weakSelf<TopicInterestVC>();
  // A repeated call would otherwise leave the earlier bar in the view under the new one.
  if (selectView_) selectView_->removeFromSuperview();
  selectView_ = SelectView::initWithArray(names, [weak](const std::string& title, int) {
    if (auto self = weak.lock()) self->scroViewToCatory(title);
  });
  view()->addSubview(selectView_);
  scroViewDown_->setBackgroundColor(ui::Color::white());
  selectView_->setBackgroundColor(ui::Color::white());
  placeBelowUpper();

  // The choice is restarted from strInterest_, so that text has to be set before the catalogue
  // reply arrives. Empty and single-space pieces are dropped: "a,,b" gives the two topics a and b.
  arrSelect_.clear();
  if (!strInterest_.empty()) {
    for (const auto& topic : foundation::text::split(strInterest_, ",")) {
      if (!topic.empty() && topic != " ") arrSelect_.push_back(topic);
    }
  }
  // Comes last because setTitles ends by marking the buttons found in arrSelect_, which must be
  // filled by then.
  setTitles(pages);
}

// Stacks the category bar and the catalogue under the upper area, whose height varies with the
// choice. At the minimum height the upper area ends at 64 + 40 + 175 = 279, so the bar starts
// there and the catalogue takes the rest of the screen. Before the bar exists there is nothing to
// place.
void TopicInterestVC::placeBelowUpper() {
  if (!selectView_) return;
  const double width = screenWidth();
  const double barTop = scroViewUp_->frame().maxY();
  selectView_->setFrame({0, barTop, width, SelectView::kHeight});
  const double downTop = selectView_->frame().maxY();
  scroViewDown_->setFrame({0, downTop, width, ui::Screen::main().bounds().height() - downTop});
}

void TopicInterestVC::setTitles(const std::vector<std::vector<std::string>>& pages) {
  const double width = screenWidth();
  const double limit = lineLimit();
  const auto target = weakSelf<TopicInterestVC>();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    double x = 0;
    double y = kFirstLineTop;
    for (std::size_t j = 0; j < pages[i].size(); ++j) {
      const std::string& topic = pages[i][j];
      const double w = AppGeneral::getTextWidth(topic, kTitleFont);
      // Wraps before placing. On a 320 wide screen the limit is 280; with texts 80 wide each
      // button is 98, so they start at 0 and 108, and the third, at 216 + 98 = 314, moves to x 0
      // and y 20 + 49 = 69.
      if (x + w + kCataloguePadding > limit) {
        x = 0;
        y += kLineStep;
      }
      // Page i is shifted by i screen widths, which puts the categories side by side in one scroll
      // view.
      auto button = word_button::make(
          {x + kTopicSideMargin + static_cast<double>(i) * width, y, w + kCataloguePadding, kButtonHeight}, topic);
      button->setTag(static_cast<int>(i * 100 + j));
      button->addTarget(target, &TopicInterestVC::buttonBottomClicked, ui::ControlEvent::TouchUpInside);
      scroViewDown_->addSubview(button);
      x += w + kCataloguePadding + kCatalogueGap;
    }
    // Room for the whole last line of the page, and a margin under it.
    const double pageHeight = y + kButtonHeight + kCatalogueGap;
    // The pages share one content height, so the running maximum keeps the tallest page fully
    // reachable; the width is one screen per category.
    scroViewDown_->setContentSize({width * static_cast<double>(pages.size()),
                                   std::max(scroViewDown_->contentSize().height, pageHeight)});
  }
  UpDateSelectBtn();
}

// Brings both areas in line with arrSelect_ and has to follow each change to it. Buttons are
// matched by title, so a topic listed under two categories is highlighted in both.
void TopicInterestVC::UpDateSelectBtn() {
  for (const auto& subview : scroViewDown_->subviews()) {
    auto button = std::dynamic_pointer_cast<ui::Button>(subview);
    if (!button) continue;
    const bool chosen = std::find(arrSelect_.begin(), arrSelect_.end(), button->title()) != arrSelect_.end();
    word_button::setSelected(*button, chosen);
  }
  setSelectTitles();
}

void TopicInterestVC::setSelectTitles() {
  // Removal shrinks the list being read, so the last subview is fetched anew each round instead of
  // iterating.
  while (!scroViewUp_->subviews().empty()) {
    auto last = scroViewUp_->subviews().back();
    last->removeFromSuperview();
  }
  const double limit = lineLimit();
  const auto target = weakSelf<TopicInterestVC>();
  double x = 0;
  double y = kFirstLineTop;
  for (std::size_t i = 0; i < arrSelect_.size(); ++i) {
    const double w = AppGeneral::getTextWidth(arrSelect_[i], kTitleFont);
    const double buttonWidth = w + kChosenPadding;
    if (x + buttonWidth > limit) {
      x = 0;
      y += kLineStep;
    }
    auto button = foundation::make<ui::Button>(ui::Rect{x + kTopicSideMargin, y, buttonWidth, kButtonHeight});
    // Button tags start at 200, clear of the label's tag 10, by which buttonRemoveClicked finds
    // the label holding the topic.
    button->setTag(kChosenFirstTag + static_cast<int>(i));
    button->setBackgroundImage(ui::Image::named("lan"));
    ViewAddLayer::addlayerRadius(*button, kButtonHeight / 2);
    // The 40 of padding leaves the label exactly the measured text width, from 8 to w + 8; the
    // cross then takes w + 15 to w + 35, with 5 left at the right end.
    auto label = foundation::make<ui::Label>(ui::Rect{8, 0, buttonWidth - 40, kButtonHeight});
    label->setTag(kChosenLabelTag);
    label->setText(arrSelect_[i]);
    label->setTextColor(ui::Color::white());
    label->setFont(ui::Font::system(kTitleFont));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setUserInteractionEnabled(false);
    button->addSubview(label);
    auto cross = foundation::make<ui::ImageView>(ui::Rect{buttonWidth - 25, (kButtonHeight - 20) / 2, 20, 20});
    cross->setImage(ui::Image::named("cancle"));
    button->addSubview(cross);
    button->addTarget(target, &TopicInterestVC::buttonRemoveClicked, ui::ControlEvent::TouchUpInside);
    scroViewUp_->addSubview(button);
    x += w + kChosenPadding + kChosenGap;
  }
  ui::Rect upper = scroViewUp_->frame();
  // The area grows with its lines instead of scrolling. Up to three lines the minimum of 175 holds
  // (118 + 55 = 173); a fourth line at y 167 makes it 222.
  upper.size.height = arrSelect_.empty() ? kUpperMinHeight : std::max(kUpperMinHeight, y + 55);
  scroViewUp_->setFrame(upper);
  // The new height shifts the bottom edge, so the bar and the catalogue have to be placed again.
  placeBelowUpper();
}

// Adds a topic; a second tap on a chosen one changes nothing, as removal goes through the upper
// buttons. The limit is tested first, so with nine chosen a tap on any catalogue button brings up
// the alert, which is built once and not shown again while visible.
void TopicInterestVC::buttonBottomClicked(ui::Button& sender) {
  if (arrSelect_.size() >= kMaxTopics) {
    if (!alertMsg_) {
      alertMsg_ = foundation::make<ui::AlertView>("", kTopicLimitText, std::weak_ptr<ui::AlertViewDelegate>(),
                                                  "我知道了", std::vector<std::string>{});
    }
    if (!alertMsg_->isVisible()) alertMsg_->show();
    return;
  }
  const std::string title = sender.title();
  if (std::find(arrSelect_.begin(), arrSelect_.end(), title) != arrSelect_.end()) return;
  arrSelect_.push_back(title);
  UpDateSelectBtn();
}

// The topic is read from the label, since these buttons carry no title of their own.
// UpDateSelectBtn takes the clicked button out of the upper area, so sender must not be used after
// it.
void TopicInterestVC::buttonRemoveClicked(ui::Button& sender) {
  auto label = std::dynamic_pointer_cast<ui::Label>(sender.viewWithTag(kChosenLabelTag));
  if (!label) return;
  auto found = std::find(arrSelect_.begin(), arrSelect_.end(), label->text());
  if (found != arrSelect_.end()) arrSelect_.erase(found);
  UpDateSelectBtn();
}

void TopicInterestVC::didEndDecelerating(ui::ScrollView& scroll) {
  const double width = scroll.frame().width();
  if (!selectView_ || width <= 0) return;
  // The offset divided by the page width is the category index: 640 / 320 gives 2.
  selectView_->setSelectIndex(static_cast<int>(scroll.contentOffset().x / width));
}

// Jumps to the first category with this name; an unknown title leads to the first page.
void TopicInterestVC::scroViewToCatory(const std::string& title) {
  double x = 0;
  for (std::size_t i = 0; i < arrayHobby_.size(); ++i) {
    if (foundation::textOf(foundation::get(arrayHobby_[i], "name")) == title) {
      x = static_cast<double>(i) * screenWidth();
      break;
    }
  }
  scroViewDown_->setContentOffset({x, 0}, false);
}

std::string TopicInterestVC::topicsText() const {
  std::string text;
  for (const auto& topic : arrSelect_) text += topic + ",";
  // Each topic was added with a comma after it, so the last one is cut off; the check keeps an
  // empty choice as "".
  if (!text.empty()) text.pop_back();
  return text;
}

void TopicInterestVC::btnCompleteClicked() {
  if (auto item = navigationItem().rightBarButtonItem()) {
    AppGeneral::resetButton(std::dynamic_pointer_cast<ui::Button>(item->customView()));
  }
  // Without isUpdate_ the screen closes only after the server has accepted the topics; with it
  // nothing is sent and closing is scheduled at once.
  if (!isUpdate_) {
    UpdateTags();
    return;
  }
  foundation::NotificationCenter::defaultCenter().post(kNotificationGetUserFlags, Value{{"hobby", topicsText()}});
  closeLater();
}

void TopicInterestVC::UpdateTags() {
  const std::string text = topicsText();
  std::weak_ptr<TopicInterestVC> weak = weakSelf<TopicInterestVC>();
  // text is captured by value, so the announcement carries what was posted even if the choice
  // changes meanwhile. The notifications go out before the weak pointer is tried, so observers
  // hear of the saved topics even when the screen is gone. On failure the screen stays open.
  profile_update::post(*view(), profile_update::paramsWith(Value{{"hobby", text}}), [weak, text](const Value& reply) {
    if (resultCode(UserModel::modelObjectWithDictionary(reply)->result()) != kResultSuccess) return;
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.post(kNotificationGetUserInfo);
    center.post(kNotificationGetUserFlags, Value{{"hobby", text}});
    if (auto self = weak.lock()) self->closeLater();
  });
}

void TopicInterestVC::closeLater() {
  std::weak_ptr<TopicInterestVC> weak = weakSelf<TopicInterestVC>();
  dispatch::Queue::main().after(kCloseDelay, [weak] {
    if (auto self = weak.lock()) self->goBack();
  });
}

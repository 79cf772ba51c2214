/*
 * Shows who guards a user and what that guard has given, using only a table's header and footer.
 * setHeadView() builds the header and its labels, and setFooterView() words and places those
 * labels according to whether giftMD_ holds gifts. getGiftList() asks for the gifts of one user
 * and guard pair; a successful answer with gifts is stored in giftMD_ first, then the labels are
 * refreshed and setGiftView() lays out the grid as the footer. The navigation bar is altered while
 * the screen is visible and put back when it leaves.
 */
#include "app/economy/GuardPersonVC.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/views/RedMarkup.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/format.h"
#include "platform/ui/button.h"
#include "platform/ui/image_effects.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"

namespace {

// The two places are filled in order: the user's nickname, then the total.
constexpr const char* kGuardDetailsMarkup = "送给 <red>%@</red> 的礼物总值 <red>%@</red> 金币";
constexpr double kGuardBadgeWidth = 83;
constexpr double kGuardBadgeHeight = 93;
constexpr double kGuardPanelTop = 41;

double guardScreenWidth() { return ui::Screen::main().bounds().width(); }

double lineHeightOfSystemFont(double size) { return ui::Font::system(size).lineHeight(); }

void setMarkedText(ui::Label& label, const std::string& marked) {
  label.setText(red_markup::plain(marked));
  label.setAttributedText(red_markup::attributed(marked));
}

}  // namespace

void GuardPersonVC::viewWillAppear(bool animated) {
  BaseTableViewController::viewWillAppear(animated);
  auto navigation = navigationController();
  if (!navigation) return;
  navigation->navigationBar().setBackgroundImage(ui::Image::named("alpha_0.png"));
  // The fading bar view belongs to this screen: it comes back with it.
  if (viewNav() && !viewNav()->superview()) navigation->navigationBar().insertSubview(viewNav(), 0);
}

void GuardPersonVC::viewWillDisappear(bool animated) {
  BaseTableViewController::viewWillDisappear(animated);
  auto navigation = navigationController();
  if (navigation) navigation->navigationBar().setBackgroundImage(ui::Image::named("nav_head.png"));
  // Else its colour would stay over the bar of the screens that follow.
  if (viewNav()) viewNav()->removeFromSuperview();
}

void GuardPersonVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  // The header and the request both dereference the model, so a screen opened without one works on
  // an empty model instead.
  if (!personModel_) personModel_ = foundation::make<PersonInfoModel>();
  setNavStaus(2, "", true);
  setTableViewWithtytle(ui::TableViewStyle::Plain, true);
  tableView()->setSeparatorStyle(ui::TableViewSeparatorStyle::SingleLine);
  // The request carries no page number, so there is no further page to load from below.
  tableView()->refresh().removeFooter();
  addItemWithTitle<GuardPersonVC>("", "button_return_alpha0", &GuardPersonVC::btnLeftClicked, true);
  setNavView();
  setHeadView();
  // The call made inside setHeadView() came before the details line existed. This one gives that
  // line its text, the invitation to send gifts while none have been loaded.
  setFooterView();
  getGiftList();
}

void GuardPersonVC::setHeadView() {
  const double width = guardScreenWidth();
  tableView()->setBackgroundColor(ui::Color::hex("ffffeb"));
  headView_ = foundation::make<ParallaxHeaderView>(ui::Size{width, kHeaderImageHeight}, ui::Image::named("default_bg_big"));
  showHeadImage();

  headBottom_ = foundation::make<ui::View>(ui::Rect{0, 0, width, 163});
  headBottom_->setBackgroundColor(ui::Color::clear());
  auto panel = foundation::make<ui::View>(ui::Rect{0, kGuardPanelTop, width, 122});
  panel->setBackgroundColor(ui::Color::white());
  headBottom_->addSubview(panel);
  // The badge is centred, at x = 146 on a 375-point screen. It starts 41 points above the white
  // panel and covers the panel's first 52 points; being added after the panel, it lies on top.
  guardView_ = foundation::make<GuardView>(
      ui::Rect{(width - kGuardBadgeWidth) / 2, 0, kGuardBadgeWidth, kGuardBadgeHeight});
  ui::WebImage::setBackgroundImage(*guardView_->btnGuard(), personModel_->guardHeadImage(),
                                   ui::Image::named("guardian_Bg"));
  headBottom_->addSubview(guardView_);
  headView_->addBottomViews(headBottom_, 41);

  // The width stays 0 until setFooterView() measures the text. The corner radius below is half the
  // height of 25, which gives round ends.
  labelGuard_ = foundation::make<ui::Label>(ui::Rect{0, 0, 0, 25});
  labelGuard_->setFont(ui::Font::system(16));
  labelGuard_->setTextAlignment(ui::TextAlignment::Center);
  labelGuard_->setBackgroundColor(ui::Color::hex("ffcc01"));
  labelGuard_->layer().setCornerRadius(12.5);
  labelGuard_->setClipsToBounds(true);
  labelGuard_->setText("守护者 " + personModel_->guardNickName());
  panel->addSubview(labelGuard_);
  // This has to run before the details line is made: it moves labelGuard_ to y = 56.5, and the
  // details line takes its place from that label's lower edge, 81.5 + 5 = 86.5. Without the call
  // the line would sit at 30, behind the badge.
  setFooterView();

  labelDetails_ = foundation::make<ui::Label>(ui::Rect{0, labelGuard_->frame().maxY() + 5, width, 20});
  labelDetails_->setFont(ui::Font::system(14));
  labelDetails_->setTextAlignment(ui::TextAlignment::Center);
  setMarkedText(*labelDetails_, foundation::format(kGuardDetailsMarkup, personModel_->nickName(), ""));
  panel->addSubview(labelDetails_);

  tableView()->setTableHeaderView(headView_);
  headView_->imageView()->setUserInteractionEnabled(true);
  auto tap = foundation::make<ui::TapGestureRecognizer>();
  tap->addTarget(weakSelf<GuardPersonVC>(), &GuardPersonVC::tapClicked);
  headView_->imageView()->addGestureRecognizer(tap);
}

void GuardPersonVC::showHeadImage() {
  // The callback holds the image view weakly, so a slow download does not keep the view alive
  // after the screen has closed.
  std::weak_ptr<ui::ImageView> weakView = headView_->imageView();
  ui::WebImage::setImage(*headView_->imageView(), personModel_->headImage(), ui::Image::named("default_bg_big"),
                         [weakView](const std::shared_ptr<ui::Image>& image) {
                           auto view = weakView.lock();
                           // With an empty user id, the photo is left as loaded, without the blur.
                           if (!view || !image || UserModel::sharedInstance()->userID().empty()) return;
                           view->setImage(ui::blurredImage(*image, kBlurRadius));
                         });
}

void GuardPersonVC::setFooterView() {
  // Also called while the header is built, before the details line exists.
  const double width = guardScreenWidth();
  // This branch leaves the table footer alone, since setGiftView() installs the grid there.
  // Without gifts, a 1-point view takes the footer's place.
  const bool hasGifts = giftMD_ && !giftMD_->items().empty();
  if (hasGifts) {
    labelGuard_->setText("守护者 " + personModel_->guardNickName());
    if (labelDetails_) {
      const auto total = foundation::format("%ld", static_cast<long>(std::trunc(giftMD_->totalFee())));
      setMarkedText(*labelDetails_, foundation::format(kGuardDetailsMarkup, personModel_->nickName(), total));
    }
  } else {
    labelGuard_->setText(kNoGuardText);
    if (labelDetails_) {
      // The marked text set earlier is dropped first, so the plain invitation is not shown with
      // the old red runs.
      labelDetails_->setAttributedText(std::nullopt);
      labelDetails_->setText(kBecomeGuardText);
    }
    tableView()->setTableFooterView(foundation::make<ui::View>(ui::Rect{0, 0, width, 1}));
  }
  // The size given here must match the label's font of 16. The extra 15 points are side padding: a
  // text 85 wide gives a label of 100, centred at x = 137.5 on a 375-point screen.
  const double labelWidth = AppGeneral::getTextWidth(labelGuard_->text(), 16) + 15;
  // The y value is counted from the panel's top: 93 - 41.5 + 5 = 56.5. The badge ends at 93 - 41 =
  // 52 there, so the name starts just below it.
  labelGuard_->setFrame({(width - labelWidth) / 2, kGuardBadgeHeight - 41.5 + 5, labelWidth, 25});
}

void GuardPersonVC::getGiftList() {
  std::weak_ptr<GuardPersonVC> weak = weakSelf<GuardPersonVC>();
  NetWorkConnect::manager()->postDataWith(
      {{"user_id", personModel_->userId()}, {"watchman_id", personModel_->guardID()}}, kGuardGiftListPath,
      [weak](const foundation::Value& reply, const auto&) {
        if (auto screen = weak.lock()) screen->onGiftList(reply);
      });
}

void GuardPersonVC::onGiftList(const foundation::Value& reply) {
  auto model = GiftMD::modelObjectWithDictionary(reply);
  // Leaving here, before giftMD_ is assigned, is what keeps the gifts and labels already on
  // screen.
  if (resultCode(model->result()) != kResultSuccess || model->items().empty()) return;
  // Stored before the calls below, because setFooterView() and setGiftView() both read giftMD_.
  giftMD_ = std::move(model);
  setFooterView();
  setGiftView();
  headView_->addBottomViews(headBottom_, 41.5);
  tableView()->setTableHeaderView(headView_);
  tableView()->reloadData();
}

void GuardPersonVC::headerRereshing() {
  getGiftList();
  // The refresh indicator ends at once and does not wait for the reply, which updates the screen
  // whenever it arrives.
  tableView()->refresh().headerEndRefreshing();
}

void GuardPersonVC::setGiftView() {
  const double width = guardScreenWidth();
  // Each successful answer builds a new grid, so the previous one is taken out first.
  if (viewGift_) viewGift_->removeFromSuperview();
  viewGift_ = foundation::make<ui::View>(ui::Rect{0, 0, width, 40});
  viewGift_->setBackgroundColor(ui::Color::clear());

  auto title = foundation::make<ui::Label>(ui::Rect{15, 10, width - 30, lineHeightOfSystemFont(14)});
  title->setFont(ui::Font::system(14));
  setMarkedText(*title, foundation::format("收到 <red>%@</red> 的礼物", personModel_->guardNickName()));
  viewGift_->addSubview(title);
  auto line = foundation::make<ui::ImageView>(ui::Rect{0, 0, width, 0.4});
  line->setImage(ui::Image::named("icon_line"));
  viewGift_->addSubview(line);

  // Four columns with margins of 20 at the sides and three gaps of 15. At width 375 a cell is (375
  // - 40 - 45) / 4 = 72.5 wide, and the columns start at 20, 107.5, 195 and 282.5, the last ending
  // at 355.
  const double cellWidth = (width - 40 - 45) / 4;
  // A square picture and two text lines of size 13; messageView() stacks its parts by the same
  // sizes, so the two must change together.
  const double cellHeight = cellWidth + 2 * lineHeightOfSystemFont(13);
  double bottom = viewGift_->frame().height();
  const auto& gifts = giftMD_->items();
  for (size_t i = 0; i < gifts.size(); ++i) {
    // The remainder picks the column and the quotient the row: gift 5 goes to column 1 of row 1,
    // the second place in the second row.
    const ui::Rect frame{20 + (cellWidth + 15) * static_cast<double>(i % 4),
                         title->frame().maxY() + 10 + (cellHeight + 15) * static_cast<double>(i / 4), cellWidth,
                         cellHeight};
    viewGift_->addSubview(messageView(0, *gifts[i], frame));
    // Rows only move down as i grows, so the last gift's lower edge is the lowest. The grid ends
    // 15 points below it.
    bottom = frame.maxY() + 15;
  }
  ui::Rect frame = viewGift_->frame();
  frame.size.height = bottom;
  // The final height is set before the view becomes the footer, so the table receives it at full
  // size.
  viewGift_->setFrame(frame);
  tableView()->setTableFooterView(viewGift_);
}

std::shared_ptr<ui::View> GuardPersonVC::messageView(int tag, const GiftItems& model, ui::Rect frame) {
  const double side = frame.width();
  const double lineHeight = lineHeightOfSystemFont(13);
  auto cell = foundation::make<ui::View>(frame);
  cell->setTag(kGiftCellTagBase + tag);
  auto picture = foundation::make<ui::Button>(ui::Rect{0, 0, side, side});
  // The button serves only as a picture with insets, and touches on it are turned off. With a side
  // of 72.5, the insets of 6 leave 60.5 for the image.
  picture->setUserInteractionEnabled(false);
  picture->setImageEdgeInsets({6, 6, 6, 6});
  picture->setImage(ui::Image::named(model.giftCode()));
  picture->setTag(kGiftCellTagBase + tag);
  auto name = foundation::make<ui::Label>(ui::Rect{0, side, side, lineHeight});
  name->setFont(ui::Font::system(13));
  name->setTextAlignment(ui::TextAlignment::Center);
  name->setTextColor(ui::Color::hex("808080"));
  name->setText(model.giftName());
  name->setTag(kGiftLabelTag);
  auto count = foundation::make<ui::Label>(ui::Rect{0, side + lineHeight, side, lineHeight});
  count->setFont(ui::Font::system(13));
  count->setTextAlignment(ui::TextAlignment::Center);
  count->setTextColor(ui::Color::red());
  count->setText(foundation::format("X%ld", static_cast<long>(std::trunc(model.giftCount()))));
  count->setTag(kGiftLabelTag);
  for (const auto& part : std::vector<std::shared_ptr<ui::View>>{picture, name, count}) cell->addSubview(part);
  return cell;
}

void GuardPersonVC::didScroll(ui::ScrollView& scroll) {
  // Only the table's own scrolling stretches the header, and the table exists before headView_
  // does, hence both tests. The base class is told of the scroll in either case.
  if (&scroll == tableView().get() && headView_) headView_->layoutHeaderViewForScrollViewOffset(scroll.contentOffset());
  BaseTableViewController::didScroll(scroll);
}

void GuardPersonVC::tapClicked(ui::GestureRecognizer& sender) {
  PhotoDic dic;
  // The viewer is given the photo's address, not the blurred image on screen; the tapped view is
  // passed along when there is one.
  dic.imageURLs = {personModel_->headImage()};
  dic.currentIndex = 0;
  if (auto* tapped = sender.view()) dic.imageViews = {tapped->self<ui::View>()};
  showImgWithDic(dic);
}

/*
 * Shows a list loaded from the server and hands an invitation text to a chat app. Loading sets up
 * the table, its header and the empty-list view before the first request goes out; each answer
 * then replaces muArrayData, reloads the table and picks the footer again. Every user fills a
 * section of one row, so the section number is the index into muArrayData. Inviting runs apart
 * from this: the bottom button opens the share view, the chosen title comes back to sharePlatform,
 * and one of three methods posts shareContent_.
 */
#include "app/economy/MyDiscipleVC.h"

#include "app/economy/AppShare.h"
#include "app/economy/DiscipleCell.h"
#include "app/economy/MactutorialViewController.h"
#include "app/economy/ShareView.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/models/HomeModel.h"
#include "app/shell/models/HomeUsers.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/views/RedMarkup.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/format.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kNavigationBarBottom = 64;

ui::Size discipleScreenSize() { return ui::Screen::main().bounds().size; }

}  // namespace

// For the user id "1024" the sentence ends in "邀请码【1024】".
std::string MyDiscipleVC::invitationText(const std::string& userID) {
  return foundation::format("%@【%@】", std::string("聊着天就把钱挣了，还有比这更简单的嘛。有钱大家一起赚，邀请码"), userID);
}

void MyDiscipleVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  setNavStaus(1, "我的徒弟", true);
  setTableViewWithtytle(ui::TableViewStyle::Plain, true);
  // The list starts below the navigation bar, so the header's guide button is in reach.
  setAutomaticallyAdjustsScrollViewInsets(false);
  // The inset keeps 64 points free above the content, and the matching offset of -64 makes the
  // list open at its very top. Without the offset the header could start out under the bar.
  // Automatic adjustment is off so that the bar is not counted twice.
  tableView()->setContentInset({kNavigationBarBottom, 0, 0, 0});
  tableView()->setContentOffset({0, -kNavigationBarBottom});
  tableView()->refresh().removeFooter();
  tableView()->setSeparatorStyle(ui::TableViewSeparatorStyle::SingleLine);
  viewHead_ = makeHeader();
  tableView()->setTableHeaderView(viewHead_);
  setDefaltView();
  if (app_share::weChatInstalled() || AppGeneral::sharedInstance()->isInstallQQ()) setBottom();
  getList();
  // Filled once, after the request is posted; the share methods read it on a tap, which the main
  // thread handles only after this method has returned.
  shareContent_ = invitationText(UserModel::sharedInstance()->userID());
}

std::shared_ptr<ui::View> MyDiscipleVC::makeHeader() {
  const double width = discipleScreenSize().width;
  auto header = foundation::make<ui::View>(ui::Rect{0, 0, width, 44});
  header->setBackgroundColor(ui::Color::white());
  auto guide = foundation::make<ui::Button>(ui::Rect{15, 0, width - 30, 44});
  guide->setTitle(kGuideTitle);
  guide->setTitleColor(ui::Color::hex("fe4a7a"));
  guide->titleLabel().setFont(ui::Font::system(14));
  // The screen holds this button through viewHead_, so the target is a weak reference; a strong
  // one would form a cycle.
  guide->addTarget(weakSelf<MyDiscipleVC>(), &MyDiscipleVC::btnInstrumensClicked, ui::ControlEvent::TouchUpInside);
  header->addSubview(guide);
  return header;
}

// The empty-list view is made once and used again whenever the list is empty. The first call comes
// before any answer, so its text shows until users arrive.
void MyDiscipleVC::setDefaltView() {
  if (!defaltView_) {
    defaltView_ =
        foundation::make<DefaultView>(ui::Rect{0, 104, discipleScreenSize().width, 300}, "person", kEmptyText, "");
  }
  setFooterView();
}

// The choice depends on whether muArrayData is empty, so this has to run again after each change
// to the array.
void MyDiscipleVC::setFooterView() {
  if (muArrayData().empty()) {
    tableView()->setTableFooterView(defaltView_);
    return;
  }
  // Keeps the last row clear of the invite button.
  tableView()->setTableFooterView(
      foundation::make<ui::View>(ui::Rect{0, 0, discipleScreenSize().width, kInviteHeight}));
}

void MyDiscipleVC::setBottom() {
  const ui::Size screen = discipleScreenSize();
  // Placed in the screen's view and not in the table, so it stays put while the list scrolls. On a
  // height of 667 it covers 617 to 667, the strip that the footer's kInviteHeight keeps free.
  buttonBottom_ = foundation::make<ui::Button>(ui::Rect{0, screen.height - kInviteHeight, screen.width, kInviteHeight});
  buttonBottom_->setTitle(kInviteTitle);
  buttonBottom_->setTitleColor(ui::Color::white());
  buttonBottom_->titleLabel().setFont(ui::Font::system(14));
  buttonBottom_->setBackgroundImage(ui::Image::named("hong"));
  buttonBottom_->addTarget(weakSelf<MyDiscipleVC>(), &MyDiscipleVC::buttonBottomClicked,
                           ui::ControlEvent::TouchUpInside);
  view()->addSubview(buttonBottom_);
  view()->bringSubviewToFront(buttonBottom_.get());
}

void MyDiscipleVC::getList() {
  HYActivityIndicator::startActivityAnimation(*view());
  // Held weakly, so a pending request does not keep a closed screen alive; its answer is then
  // dropped.
  std::weak_ptr<MyDiscipleVC> weak = weakSelf<MyDiscipleVC>();
  NetWorkConnect::manager()->postDataWith(foundation::Value::object(), kListPath,
                                          [weak](const foundation::Value& reply, const auto&) {
                                            if (auto screen = weak.lock()) screen->onList(reply);
                                          });
  // The pull-down header is closed here, right after the request is posted, and not in onList.
  tableView()->refresh().headerEndRefreshing();
}

void MyDiscipleVC::onList(const foundation::Value& reply) {
  const auto model = HomeModel::modelObjectWithDictionary(reply);
  // Replaces the rows instead of appending, so repeated pull-downs leave no duplicates. The reload
  // must follow, because the table's section count comes from this array.
  muArrayData().assign(model->users().begin(), model->users().end());
  tableView()->reloadData();
  setFooterView();
}

void MyDiscipleVC::headerRereshing() { getList(); }

double MyDiscipleVC::heightForRow(ui::TableView&, ui::IndexPath) { return DiscipleCell::kRowHeight; }

std::shared_ptr<ui::TableViewCell> MyDiscipleVC::cellForRow(ui::TableView& table, ui::IndexPath path) {
  auto cell = DiscipleCell::dequeueOrLoad(table);
  // A section outside the list gets its cell back unfilled, and a null cell is returned as it is.
  if (!cell || path.section < 0 || static_cast<std::size_t>(path.section) >= muArrayData().size()) return cell;
  if (auto money = cell->labelMoney()) {
    money->setText(red_markup::plain(kCommission));
    money->setAttributedText(red_markup::attributed(kCommission));
  }
  // The cast checks the entry's type at run time; one that is not a HomeUsers leaves the row
  // without user details.
  if (auto user = std::dynamic_pointer_cast<HomeUsers>(muArrayData()[static_cast<std::size_t>(path.section)])) {
    cell->setDetails(*user);
  }
  return cell;
}

void MyDiscipleVC::buttonBottomClicked() {
  std::weak_ptr<MyDiscipleVC> weak = weakSelf<MyDiscipleVC>();
  // The choice may come after the screen is gone, so the callback locks a weak reference first.
  ShareView::ShareViewClicked([weak](const std::string& title) {
    if (auto screen = weak.lock()) screen->sharePlatform(title);
  });
}

void MyDiscipleVC::sharePlatform(const std::string& title) {
  const ShareView::Target* target = ShareView::targetTitled(title);
  if (!target) return;
  switch (target->target) {
    case services::ShareTarget::WeChatFriend:
      return shareWeixinFriend();
    case services::ShareTarget::WeChatMoments:
      return shareWeixinTimeLine();
    case services::ShareTarget::QQFriend:
      return shareQQ();
  }
}

void MyDiscipleVC::shareWeixinFriend() {
  const auto target = services::ShareTarget::WeChatFriend;
  app_share::post(target, {kLinkTitle, shareContent_, app_share::linkOf(kSharePath, target), "logo"});
}

void MyDiscipleVC::shareWeixinTimeLine() {
  const auto target = services::ShareTarget::WeChatMoments;
  // The invitation sentence is used as title and text alike, so the code in it is part of the
  // title too; the friend targets carry it in the text alone.
  app_share::post(target, {shareContent_, shareContent_, app_share::linkOf(kSharePath, target), "logo"});
}

void MyDiscipleVC::shareQQ() {
  const auto target = services::ShareTarget::QQFriend;
  app_share::post(target, {kLinkTitle, shareContent_, app_share::linkOf(kSharePath, target), "logo.png"});
}

void MyDiscipleVC::btnInstrumensClicked() {
  MactutorialViewController::showGuide(*this, kGuideTitle);
}

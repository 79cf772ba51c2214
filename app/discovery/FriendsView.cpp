#include "app/discovery/FriendsView.h"

#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/models/HomeModel.h"
#include "app/shell/models/HomeUsers.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/views/cells/PersonCell.h"
#include "app/shell/links/PersonScreen.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/reusable_cell.h"

FriendsView::FriendsView(ui::Rect frame, std::weak_ptr<BaseViewController> baseVC, int type)
    : ui::View(frame), friendType_(type), weakVC_(std::move(baseVC)) {}

FriendsView::~FriendsView() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

const char* FriendsView::pathOf(int type) {
  switch (type) {
    case kFriends:
      return kFriendListPath;
    case kFollows:
      return "/velqo/favoritelist";
    default:
      return "/velqo/fanslist";
  }
}

const char* FriendsView::emptyMessageOf(int type) {
  switch (type) {
    case kFriends:
      return "相互关注才能有朋友啊亲";
    case kFollows:
      return "暂无关注";
    default:
      return "暂无粉丝";
  }
}

void FriendsView::didInit() {
  ui::View::didInit();
  tableView_ = foundation::make<ui::TableView>(bounds(), ui::TableViewStyle::Plain);
  tableView_->setDataSource(weakSelf<FriendsView>());
  tableView_->setDelegate(weakSelf<FriendsView>());
  tableView_->setSeparatorStyle(ui::TableViewSeparatorStyle::SingleLine);
  tableView_->setSeparatorColor(ui::Color::hex("e5e5e5"));
  tableView_->setBackgroundColor(ui::Color::clear());
  tableView_->setTableFooterView(foundation::make<ui::View>(ui::Rect{0, 0, bounds().width(), 5}));
  addSubview(tableView_);
  std::weak_ptr<FriendsView> weak = weakSelf<FriendsView>();
  tableView_->refresh().addHeader([weak] {
    if (auto page = weak.lock()) page->headerRereshing();
  });
  tableView_->refresh().addFooter([weak] {
    if (auto page = weak.lock()) page->footerRereshing();
  });
  getMessage(friendType_);
  foundation::NotificationCenter::defaultCenter().addObserver(this, kNotificationRefreshFriendList,
                                                              [weak](const foundation::Notification&) {
                                                                if (auto page = weak.lock()) page->headerRereshing();
                                                              });
}

void FriendsView::getMessage(int type) {
  friendType_ = type;
  setDefaltView();
  headerRereshing();
}

void FriendsView::headerRereshing() {
  currentPage_ = 1;
  getFriendList();
}

void FriendsView::footerRereshing() {
  currentPage_ += 1;
  getFriendList();
}

void FriendsView::getFriendList() {
  const ListPages::Ticket ticket = pages_.request(currentPage_);
  std::weak_ptr<FriendsView> weak = weakSelf<FriendsView>();
  NetWorkConnect::manager()->postDataWith({{"page", currentPage_}}, pathOf(friendType_),
                                          [weak, ticket](const foundation::Value& reply, const auto&) {
                                            if (auto page = weak.lock()) page->onFriendList(ticket, reply);
                                          });
}

void FriendsView::onFriendList(const ListPages::Ticket& ticket, const foundation::Value& reply) {
  const auto model = HomeModel::modelObjectWithDictionary(reply);
  switch (pages_.land(ticket, resultCode(model->result()) == kResultSuccess)) {
    case ListPages::Landing::Stale:
      return;
    case ListPages::Landing::Replace:
      muArrayData_.clear();
      [[fallthrough]];
    case ListPages::Landing::Append:
      muArrayData_.insert(muArrayData_.end(), model->users().begin(), model->users().end());
      break;
    case ListPages::Landing::Keep:
      break;
  }
  currentPage_ = pages_.lastPage();
  tableView_->refresh().headerEndRefreshing();
  tableView_->refresh().footerEndRefreshing();
  setFooterView();
  tableView_->reloadData();
}

void FriendsView::setDefaltView() {
  if (!defaltView_) {
    defaltView_ =
        foundation::make<DefaultView>(ui::Rect{0, 104, bounds().width(), 300}, "person", emptyMessageOf(friendType_), "friend");
    std::weak_ptr<FriendsView> weak = weakSelf<FriendsView>();
    defaltView_->btnBottomClicked([weak] {
      if (auto page = weak.lock()) page->setCustabSelect();
    });
  }
  setFooterView();
}

void FriendsView::setCustabSelect() {
  auto screen = weakVC_.lock();
  auto navigation = screen ? screen->navigationController() : nullptr;
  if (navigation) navigation->popViewController(true);
  AppGeneral::sharedInstance()->setCusTabbarSelectIndex(0);
}

void FriendsView::setFooterView() {
  const double width = bounds().width();
  if (!muArrayData_.empty()) {
    tableView_->setTableFooterView(foundation::make<ui::View>(ui::Rect{0, 0, width, 50}));
    return;
  }
  auto footer = foundation::make<ui::View>(ui::Rect{0, 0, width, defaltView_->frame().maxY()});
  footer->addSubview(defaltView_);
  tableView_->setTableFooterView(footer);
}

std::shared_ptr<ui::TableViewCell> FriendsView::cellForRow(ui::TableView& table, ui::IndexPath path) {
  auto cell = ui::reusableOrLoadedCell<PersonCell>(table, PersonCell::kListIdentifier, PersonCell::kLayoutName);
  if (!cell) return nullptr;
  cell->contentView().setBackgroundColor(ui::Color::white());
  cell->setBackgroundColor(ui::Color::white());
  if (path.section >= 0 && static_cast<size_t>(path.section) < muArrayData_.size()) {
    const auto& user = *muArrayData_[static_cast<size_t>(path.section)];
    cell->setHomePerson(user);
    cell->setLastOnlineTime(user);
  }
  return cell;
}

void FriendsView::didSelectRow(ui::TableView& table, ui::IndexPath path) {
  auto screen = weakVC_.lock();
  auto navigation = screen ? screen->navigationController() : nullptr;
  if (navigation && path.section >= 0 && static_cast<size_t>(path.section) < muArrayData_.size()) {
    PersonScreen::push(*screen, muArrayData_[static_cast<size_t>(path.section)]->userID());
  }
  table.deselectRow(path, true);
}

/*
 * Shows a user's profile as a table with one section per entry of sectionKeys_, under a stretching
 * header picture. getInfo fetches the profile; a successful answer replaces personModel_, resets
 * the sections and then requests the album and the guards, whose answers add their own sections.
 * The row methods look up their key in sectionKeys_ by section number, so a change to the list
 * must be followed by a table reload. viewDidLoad builds the header before the first request
 * because the answer handlers use it. A coloured strip placed in the shared navigation bar fades
 * in on scrolling and is taken out whenever the page leaves.
 */
#include "app/account/person/PersonDetailVC.h"

#include <algorithm>
#include <optional>
#include <random>

#include "app/account/person/PhotoCell.h"
#include "app/account/person/PlayVoiceView.h"
#include "app/shell/views/cells/AngleCell.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/FlagsView.h"
#include "app/shell/models/GuardMD.h"
#include "app/shell/views/GuardView.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/views/cells/PersonCell.h"
#include "app/shell/views/ShowPersonView.h"
#include "app/shell/models/UserModel.h"
#include "app/shell/screens/WebviewDetailsVC.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/font.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/nib.h"
#include "platform/ui/reusable_cell.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"

namespace {

using foundation::Value;

constexpr double kPersonHeaderImageHeight = 160;
constexpr double kPersonInfoRowHeight = 145;
constexpr double kPersonInfoOverlap = 41.5;
constexpr double kPersonRowHeight = 45;
constexpr double kPersonTagFont = 15;
constexpr const char* kPersonDetailIdentifier = "PersonCell2";

double personScreenWidth() { return ui::Screen::main().bounds().width(); }

// Lets one word match several titles: 等级 is found in both 富豪等级 and 魅力等级.
bool personKeyHas(const std::string& key, const char* word) { return key.find(word) != std::string::npos; }

// A layout object of "PersonCell" by its place in the file.
std::shared_ptr<PersonCell> personLayout(std::size_t index) {
  // Index 1 is used for the header's info cell and index 2 for a plain detail row, so reordering
  // the layout file breaks both. A missing object or one of another type gives null, which the
  // callers check.
  const auto objects = ui::Nib::load(PersonCell::kLayoutName);
  return objects.size() > index ? std::dynamic_pointer_cast<PersonCell>(objects[index]) : nullptr;
}

std::shared_ptr<ui::ImageView> instructionsMark() {
  auto mark = foundation::make<ui::ImageView>(ui::Rect{0, 0, 17, 17});
  mark->setImage(ui::Image::named("instructions"));
  return mark;
}

}  // namespace

PersonDetailVC::~PersonDetailVC() {
  // The observer was registered with the raw pointer of this page, so it has to go before the page
  // does. The strip sits in the navigation bar, which may outlive the page.
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  if (pageNav_) pageNav_->removeFromSuperview();
}

bool PersonDetailVC::isOwnPage() const { return userID_ == UserModel::sharedInstance()->userID(); }

void PersonDetailVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  // An empty model comes first because the header setup and the page's actions use personModel_
  // without a null check.
  personModel_ = foundation::make<PersonInfoModel>();
  setNavStaus(2, "", true);
  setTableViewWithtytle(ui::TableViewStyle::Plain, true);
  tableView()->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
  tableView()->refresh().removeFooter();
  addItemWithTitle<PersonDetailVC>("", "button_return_alpha0", &PersonDetailVC::btnLeftClicked, true);
  // The menu holds report, blacklist and unfollow, which make no sense for oneself.
  if (!isOwnPage()) addItemWithTitle<PersonDetailVC>("", "more_icon", &PersonDetailVC::btnRightClicked, false);
  setTableHeadView();
  foundation::NotificationCenter::defaultCenter().addObserver(
      this, kNotificationRefreshUserDetails, [weak = weakSelf<PersonDetailVC>()](const auto&) {
        if (auto self = weak.lock()) self->getInfo();
      });
  // Spans -20 to 44 in the bar's coordinates, so the colour also fills the 20 points above the
  // bar. It takes no touches and goes in at index 0, which leaves the bar's buttons visible and
  // usable above it.
  pageNav_ = foundation::make<ui::View>(ui::Rect{0, -20, personScreenWidth(), 64});
  pageNav_->setBackgroundColor(ui::Color::clear());
  pageNav_->setUserInteractionEnabled(false);
  if (auto navigation = navigationController()) navigation->navigationBar().insertSubview(pageNav_, 0);
  // Comes last because profileAnswered uses headView_ unchecked.
  getInfo();
}

void PersonDetailVC::viewWillAppear(bool animated) {
  BaseTableViewController::viewWillAppear(animated);
  if (viewNav()) viewNav()->removeFromSuperview();
  setViewNav(nullptr);
  auto navigation = navigationController();
  if (!navigation) return;
  navigation->navigationBar().setBackgroundImage(ui::Image::named("alpha_0.png"));
  // Puts the strip back after viewWillDisappear took it out. On the first appearance viewDidLoad
  // has already inserted it, which the superview test detects.
  if (pageNav_ && !pageNav_->superview()) navigation->navigationBar().insertSubview(pageNav_, 0);
}

void PersonDetailVC::viewWillDisappear(bool animated) {
  BaseTableViewController::viewWillDisappear(animated);
  if (auto navigation = navigationController()) {
    // The navigation bar is shared, so the transparent image set in viewWillAppear has to be
    // replaced before another screen shows.
    navigation->navigationBar().setBackgroundImage(ui::Image::named("nav_head.png"));
  }
  // Else its colour would stay over the bar of the screens that follow.
  if (pageNav_) pageNav_->removeFromSuperview();
}

void PersonDetailVC::setTableHeadView() {
  const double width = personScreenWidth();
  tableView()->setBackgroundColor(ui::Color::hex("f2f2f2"));
  // The header and its info cell are created only once, so the tap handler and the guard button's
  // target are not added twice.
  if (!headView_) {
    headView_ = foundation::make<ParallaxHeaderView>(ui::Size{width, kPersonHeaderImageHeight},
                                                     ui::Image::named("default_bg_big"));
    headView_->imageView()->setUserInteractionEnabled(true);
    auto tap = foundation::make<ui::TapGestureRecognizer>();
    tap->addTarget(weakSelf<PersonDetailVC>(), &PersonDetailVC::tapClicked);
    headView_->imageView()->addGestureRecognizer(tap);
  }
  if (!infoCell_) {
    infoCell_ = personLayout(1);
    if (infoCell_) {
      infoCell_->setFrame({0, 0, width, kPersonInfoRowHeight});
      if (auto badge = infoCell_->guardView()) {
        badge->btnGuard()->addTarget(weakSelf<PersonDetailVC>(), &PersonDetailVC::btnGuardClicked,
                                     ui::ControlEvent::TouchUpInside);
      }
    }
  }
  if (infoCell_) {
    infoCell_->setPersonInfo(*personModel_);
    // The badge stays hidden until a guard reply has arrived; guardsAnswered then reveals it.
    if (auto badge = infoCell_->guardView()) badge->setHidden(!guardMD_);
    headView_->addBottomViews(infoCell_, kPersonInfoOverlap);
  }
  tableView()->setTableHeaderView(headView_);
  // An empty footer as high as the bottom bar lets the last row scroll clear of the bar lying over
  // the table.
  tableView()->setTableFooterView(foundation::make<ui::View>(ui::Rect{0, 0, width, kBarHeight}));
}

void PersonDetailVC::headerRereshing() {
  setCurrentPage(1);
  getInfo();
  // The pull indicator ends at once without waiting for the reply, as getInfo starts an activity
  // animation of its own.
  endRefreash();
}

void PersonDetailVC::getInfo() {
  HYActivityIndicator::startActivityAnimation(*view());
  NetWorkConnect::manager()->postDataWith(
      Value{{"user_id", userID_}}, kFriendInfoPath,
      [weak = weakSelf<PersonDetailVC>()](const Value& reply, const std::optional<net::Error>&) {
        if (auto self = weak.lock()) self->profileAnswered(reply);
      });
}

void PersonDetailVC::profileAnswered(const Value& reply) {
  // A failed reload keeps the profile on show, so that the page's actions still act on it.
  auto model = PersonInfoModel::modelObjectWithDictionary(reply);
  if (resultCode(model->result()) != kResultSuccess) return;
  personModel_ = model;
  const char* level = model->sex() == 1 ? "富豪等级" : "魅力等级";
  // Starting over from these five keys drops the album and guard sections until their own replies
  // add them again. The level and 身份认证 rows have no entry in dicValue_, since cellForRow draws
  // them from the model.
  sectionKeys_ = {"ID", level, "距离", "兴趣话题", "身份认证"};
  dicValue_ = Value{{"ID", model->userId()},
                    {"距离", AppGeneral::getDistance(model->distance())},
                    {"兴趣话题", model->tags()}};
  // Made at most once, so reloads do not pile voice views on the header.
  if (!model->voiceUrl().empty() && !playVoice_) {
    playVoice_ = foundation::make<PlayVoiceView>(ui::Rect{20, 72.5, 45, 45}, model->voiceUrl());
    playVoice_->setAutoresizingMask(ui::Autoresizing::FlexibleBottomMargin);
    headView_->addSubview(playVoice_);
  }
  if (infoCell_) infoCell_->setPersonInfo(*model);
  ui::WebImage::setImage(*headView_->imageView(), model->headImage(), ui::Image::named("default_bg_big"));
  if (infoCell_) {
    headView_->addBottomViews(infoCell_, kPersonInfoOverlap);
    infoCell_->setCertImg(false);
  }
  // Album and guards are requested only after the profile succeeded, and their answers may come in
  // either order. addKey puts each section in its place regardless.
  auto weak = weakSelf<PersonDetailVC>();
  NetWorkConnect::manager()->postDataWith(Value{{"user_id", userID_}}, kAlbumPath,
                                          [weak](const Value& answer, const std::optional<net::Error>&) {
                                            if (auto self = weak.lock()) self->albumAnswered(answer);
                                          });
  NetWorkConnect::manager()->postDataWith(Value{{"user_id", userID_}}, kGuardListPath,
                                          [weak](const Value& answer, const std::optional<net::Error>&) {
                                            if (auto self = weak.lock()) self->guardsAnswered(answer);
                                          });
  tableView()->setTableHeaderView(headView_);
  tableView()->reloadData();
  // Needs the new personModel_, from which it chooses the buttons.
  setBottomBtn();
}

// The album goes to the front and the guards to the end, so the five basic keys grow to at most
// seven with the same order whichever reply is first. The duplicate test matters when reloads
// overlap and two replies bring the same key.
void PersonDetailVC::addKey(const std::string& key, bool front) {
  if (std::find(sectionKeys_.begin(), sectionKeys_.end(), key) != sectionKeys_.end()) return;
  sectionKeys_.insert(front ? sectionKeys_.begin() : sectionKeys_.end(), key);
}

void PersonDetailVC::albumAnswered(const Value& reply) {
  albumMD_ = AlbumMD::modelObjectWithDictionary(reply);
  // A failed or empty album adds no section, so no blank photo strip appears.
  if (resultCode(albumMD_->result()) == kResultSuccess && !albumMD_->images().empty()) {
    addKey(kAlbumKey, true);
    tableView()->reloadData();
  }
}

void PersonDetailVC::guardsAnswered(const Value& reply) {
  guardMD_ = GuardMD::modelObjectWithDictionary(reply);
  // Forgets the earlier pick, so a failed or empty reply leaves the badge with its placeholder
  // picture.
  guardItem_.reset();
  const auto& guards = guardMD_->items();
  if (resultCode(guardMD_->result()) == kResultSuccess && !guards.empty()) {
    addKey(kGuardKey, false);
    static thread_local std::mt19937 pick{std::random_device{}()};
    // Shows one guard at random. The list is known not to be empty here, so the remainder is a
    // valid index: a draw of 7 among 3 guards gives 7 % 3 = 1, the second one.
    guardItem_ = guards[pick() % guards.size()];
    tableView()->reloadData();
  }
  if (infoCell_ && infoCell_->guardView()) {
    const auto& badge = infoCell_->guardView();
    ui::WebImage::setBackgroundImage(*badge->btnGuard(), guardItem_ ? guardItem_->senderHeadImage() : "",
                                     ui::Image::named("guardian_Bg"));
    badge->setHidden(false);
  }
  // btnGuardClicked later hands this model to the guard view, so it is given the id of the user
  // whose guards it lists.
  guardMD_->setUserID(personModel_->userId());
}

std::string PersonDetailVC::detailOf(const std::string& key) const {
  return foundation::textOf(foundation::get(dicValue_, key));
}

// Both the tag row and its height come from this list, which keeps them in step. Tags that yield
// no list count as none.
std::vector<std::string> PersonDetailVC::tagList() const {
  return AppGeneral::arrayTags(personModel_->tags()).value_or(std::vector<std::string>{});
}

// Picks the cell by key: the photo strip, the guard row or a general detail row. The row number is
// not used, as each section stands for one key.
std::shared_ptr<ui::TableViewCell> PersonDetailVC::cellForRow(ui::TableView& table, ui::IndexPath path) {
  const std::string& key = sectionKeys_[static_cast<std::size_t>(path.section)];
  if (key == kAlbumKey) {
    auto cell = ui::reusableOrLoadedCell<PhotoCell>(table, PhotoCell::kIdentifier, PhotoCell::kLayoutName);
    if (!cell) return nullptr;
    cell->setWeakVC(weakSelf<PersonDetailVC>().lock());
    cell->setImgArray(albumMD_ ? albumMD_->images() : std::vector<std::shared_ptr<AlbumImages>>{});
    cell->setUpLine();
    return cell;
  }
  if (key == kGuardKey) {
    auto cell = AngleCell::dequeueOrLoad(table);
    if (!cell) return nullptr;
    cell->setGuards(guardMD_ ? guardMD_->items() : std::vector<std::shared_ptr<GuardItems>>{});
    if (auto more = cell->btnMore()) {
      // A reused cell still carries the target from its last use. Without the removal, targets
      // could build up and one tap would open the guard list several times.
      more->removeTarget(this, ui::ControlEvent::TouchUpInside);
      more->addTarget(weakSelf<PersonDetailVC>(), &PersonDetailVC::btnMoreClicked, ui::ControlEvent::TouchUpInside);
    }
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<PersonCell>(table.dequeueReusableCell(kPersonDetailIdentifier));
  if (!cell) cell = personLayout(2);
  if (!cell) return nullptr;
  // All detail rows share one reusable cell type, so whatever an earlier row may have shown is
  // hidden first. The branches below reveal only what this key needs.
  cell->setAccessoryView(nullptr);
  if (cell->imgCert()) cell->imgCert()->setHidden(true);
  if (cell->charmView()) cell->charmView()->setHidden(true);
  if (cell->flagView()) cell->flagView()->setHidden(true);
  if (cell->viewGrade()) cell->viewGrade()->setHidden(true);
  auto title = cell->labelName();
  auto detail = cell->labelDetail();
  if (title) {
    title->setText(key);
    title->setTextColor(ui::Color::hex("3c3f41"));
  }
  if (detail) {
    detail->setText(detailOf(key));
    detail->setTextColor(ui::Color::hex("808080"));
    detail->setHidden(false);
  }
  cell->setUpLine(15);
  if (key == "兴趣话题") {
    cell->setDetailHobby(tagList());
    if (auto tags = cell->flagView(); tags && detail && title) {
      ui::Rect frame = tags->frame();
      // Tags take the place of the detail text: they start at its left edge, 10 above the title's
      // middle. A title centred at 22.5 puts them at 12.5.
      frame.origin = {detail->frame().x(), title->frame().midY() - 10};
      tags->setFrame(frame);
      tags->setHidden(false);
      detail->setHidden(true);
    }
  } else if (personKeyHas(key, "等级")) {
    cell->setLevelWithLevel(personModel_->charmLevel());
    if (cell->charmView()) cell->charmView()->setHidden(false);
    cell->setAccessoryView(instructionsMark());
  } else if (personKeyHas(key, "身份认证")) {
    cell->setListCertImg(personModel_->isAuthened() == 1);
    cell->setAccessoryView(instructionsMark());
  }
  return cell;
}

double PersonDetailVC::heightForRow(ui::TableView&, ui::IndexPath path) {
  const std::string& key = sectionKeys_[static_cast<std::size_t>(path.section)];
  if (key == kAlbumKey) return PhotoCell::kStripHeight;
  if (key == kGuardKey) return AngleCell::cellHeight();
  if (key == "兴趣话题") {
    const double tags = FlagsView::heightAll(tagList(), personScreenWidth() - 110);
    // Swaps one line of text in the standard row for the height of the tags. With a line height of
    // 18, tags 40 high give 40 + 45 - 18 = 67, while tags 10 high give 37 and the row stays at 45.
    return std::max(kPersonRowHeight, tags + kPersonRowHeight - ui::Font::system(kPersonTagFont).lineHeight());
  }
  return kPersonRowHeight;
}

void PersonDetailVC::didSelectRow(ui::TableView& table, ui::IndexPath path) {
  table.deselectRow(path, true);
  const std::string& key = sectionKeys_[static_cast<std::size_t>(path.section)];
  // Only the two kinds of row that carry the instructions mark open the guide, so this test has to
  // agree with the branches in cellForRow.
  if (!personKeyHas(key, "身份认证") && !personKeyHas(key, "等级")) return;
  auto guide = foundation::make<WebviewDetailsVC>();
  guide->setIsNews(true);
  guide->setHidesBottomBarWhenPushed(true);
  if (auto navigation = navigationController()) navigation->pushViewController(guide, true);
}

void PersonDetailVC::didScroll(ui::ScrollView& scroll) {
  const ui::Point offset = scroll.contentOffset();
  if (headView_) headView_->layoutHeaderViewForScrollViewOffset(offset);
  if (!pageNav_) return;
  // Clear at the top and while the table is pulled down, then rising evenly: half of kFadeDistance
  // gives 0.5, and anything beyond the full distance stays at 1.
  const double alpha = offset.y > 0 ? std::min(1.0, offset.y / kFadeDistance) : 0;
  pageNav_->setBackgroundColor(ui::Color::hex("fe4a7a", alpha));
}

void PersonDetailVC::tapClicked() {
  if (!headView_) return;
  // The viewer takes parallel lists of addresses and image views. Here each holds the single head
  // picture, so index 0 is the only valid one.
  PhotoDic dic;
  dic.imageURLs = {personModel_->headImage()};
  dic.imageViews = {headView_->imageView()};
  dic.currentIndex = 0;
  showImgWithDic(dic);
}

void PersonDetailVC::btnMoreClicked() {
  // guardMD_ is null until the first guard reply.
  if (guardMD_) ShowPersonView::ShowGuardPerson(guardMD_->items());
}

/*
 * Builds a page of grouped rows in which a row's title is also its key: the icon, the reward text,
 * the section header and the action of a tap are looked up by that string. Loading creates the
 * table first, then assembles the sections from the user's sex, the remote configuration and the
 * installed apps, and reloads. The table callbacks read what that step left behind and rebuild
 * nothing themselves. The sharing rows end in one common call that differs per target in its title
 * and link.
 */
#include "app/economy/MakeMoneyVC.h"

#include <algorithm>

#include "app/economy/AppShare.h"
#include "app/economy/IntegralWallVC.h"
#include "app/economy/MyDiscipleVC.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/links/NamedScreens.h"
#include "app/shell/views/RedMarkup.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/format.h"
#include "platform/services/analytics.h"
#include "platform/services/remote_config.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/nib.h"
#include "platform/ui/reusable_cell.h"
#include "platform/ui/screen.h"

namespace {

double earningScreenWidth() { return ui::Screen::main().bounds().width(); }

// The value 2 alone counts as a woman; 1 is tested separately where the sections are built. A user
// with another value, say 0, therefore reads the coin wording but keeps the apprentice section.
bool isWoman() { return UserModel::sharedInstance()->sex() == 2; }

// Titles are compared whole, and an unknown one gives "" instead of null. The returned pointers
// are string literals, so they stay valid for the whole run.
const char* earningIconOf(const std::string& title) {
  static const std::map<std::string, const char*, std::less<>> icons{
      {MakeMoneyVC::kApprentices, "01"},        {MakeMoneyVC::kFollow, "icon_task"},
      {MakeMoneyVC::kTasks, "02"},              {MakeMoneyVC::kWeChatFriend, "weixin01"},
      {MakeMoneyVC::kWeChatMoments, "pengyouquan01"}, {MakeMoneyVC::kQQFriend, "qq01"},
  };
  const auto found = icons.find(title);
  return found == icons.end() ? "" : found->second;
}

// The right-hand text of a row, its red part tagged; "" for rows without one.
std::string earningRewardOf(const std::string& title) {
  // Matches on a part of the title: "徒弟" is contained in kApprentices ("收徒弟"). The sharing titles
  // contain none of the three words looked for here and fall through to "".
  if (title.find("徒弟") != std::string::npos) return foundation::format("<red>%@</red> 提成", std::string("5%"));
  if (title.find(MakeMoneyVC::kTasks) != std::string::npos) {
    return foundation::format("<red>%@</red> %@", std::string("每日500+"), MakeMoneyVC::rewardWord());
  }
  if (title.find(MakeMoneyVC::kFollow) != std::string::npos) {
    return foundation::format("<red>%@</red>", std::string("每日都送"));
  }
  return "";
}

}  // namespace

void MakeMoneyCell::registerLayout() {
  // Registers a builder, not a finished cell, so each run of it makes a fresh row.
  ui::Nib::registerLayout(kLayoutName, [] { return ui::NibContents{{layout()}, nullptr}; });
}

std::shared_ptr<MakeMoneyCell> MakeMoneyCell::layout() {
  const double width = earningScreenWidth();
  auto cell = foundation::make<MakeMoneyCell>(ui::TableViewCellStyle::Default, kIdentifier);
  cell->setFrame({0, 0, width, MakeMoneyVC::kRowHeight});
  cell->contentView().setFrame(cell->bounds());
  auto icon = foundation::make<ui::ImageView>(ui::Rect{15, 10, 25, 25});
  auto title = foundation::make<ui::Label>(ui::Rect{50, 0, 120, MakeMoneyVC::kRowHeight});
  title->setFont(ui::Font::system(15));
  title->setTextColor(ui::Color::hex("3c3f41"));
  // Ends 30 points short of the right edge, which leaves room for the disclosure indicator: on a
  // width of 375 the label runs from 185 to 345.
  auto right = foundation::make<ui::Label>(ui::Rect{width - 190, 0, 160, MakeMoneyVC::kRowHeight});
  right->setFont(ui::Font::system(14));
  right->setTextAlignment(ui::TextAlignment::Right);
  right->setTextColor(ui::Color::hex("3c3f41"));
  cell->contentView().addSubview(icon);
  cell->contentView().addSubview(title);
  cell->contentView().addSubview(right);
  // The cell keeps weak references, so the content view has to own the three subviews. The
  // accessors return null once a subview is gone, hence the tests in cellForRow.
  cell->imgType_ = icon;
  cell->labelTitle_ = title;
  cell->labelRight_ = right;
  return cell;
}

std::string MakeMoneyVC::rewardWord() { return isWoman() ? "积分" : "金币"; }

void MakeMoneyVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  services::Analytics::shared().event("MakeCoinClicked");
  setNavStaus(1, isWoman() ? "赚取积分" : "赚取金币", true);
  // Comes before the separator calls and setDataSource, since they work on the table made here.
  setTableViewWithtytle(ui::TableViewStyle::Grouped, false);
  tableView()->setSeparatorStyle(ui::TableViewSeparatorStyle::SingleLine);
  tableView()->setSeparatorColor(ui::Color::hex("e5e5e5"));
  setDataSource();
}

// Two conditions must hold: "isOpen" is 1, and the app's version differs from the closed one. With
// a closed version of "2.0", the wall can open in "2.1" but not in "2.0". No configuration, or one
// that is not an object, counts as closed.
bool MakeMoneyVC::offerWallOpen() const {
  const auto config = AppGeneral::dictionaryWithJsonString(services::RemoteConfig::shared().value(kOpenConfigKey));
  if (!config || !config->is_object() || foundation::intValue(foundation::get(*config, "isOpen")) != 1) return false;
  return AppGeneral::closeVersion() != foundation::Bundle::main().shortVersion();
}

// With the wall open and both apps installed, a woman gets four sections: apprentices, follow,
// tasks, sharing. A user whose sex is 1 gets three, starting with follow. Each call starts from a
// new list, so calling it again doubles nothing.
void MakeMoneyVC::setDataSource() {
  sections_ = {{kApprentices}, {kFollow}};
  if (offerWallOpen()) sections_.push_back({kTasks});
  // Erases by position, so the apprentice section must still be the first entry; additions before
  // this point go to the end.
  if (UserModel::sharedInstance()->sex() == 1) sections_.erase(sections_.begin());

  std::vector<std::string> shares;
  if (app_share::weChatInstalled()) {
    shares.push_back(kWeChatFriend);
    shares.push_back(kWeChatMoments);
  }
  buildHeaderTexts();
  if (AppGeneral::sharedInstance()->isInstallQQ()) shares.push_back(kQQFriend);
  // With neither app installed the section is left out, so no header stands above zero rows.
  if (!shares.empty()) sections_.push_back(std::move(shares));
  if (tableView()) tableView()->reloadData();
}

// A key is needed for each title that can come first in a section. Sharing has two: kWeChatFriend
// leads when WeChat is installed, kQQFriend when it is not. kWeChatMoments needs none, because it
// is added right behind kWeChatFriend.
void MakeMoneyVC::buildHeaderTexts() {
  const bool woman = isWoman();
  const auto text = [woman](const char* women, const char* others, const char* note) {
    return foundation::format("%@<red>%@</red>", std::string(woman ? women : others), std::string(note));
  };
  dicTitle_.clear();
  dicTitle_[kApprentices] = text("收徒弟赚积分 ", "收徒弟赚金币 ", "[徒弟越多，赚的越多]");
  dicTitle_[kTasks] = text("做任务赚积分 ", "做任务赚金币 ", "[完成越多，赚的越多]");
  const std::string sharing = text("分享APP赚积分 ", "分享APP赚金币 ", "[分享越多，赚的越多]");
  dicTitle_[kWeChatFriend] = sharing;
  dicTitle_[kQQFriend] = sharing;
  dicTitle_[kFollow] = text("关注公众号送积分 ", "关注公众号送金币 ", "");
}

// The first row decides for the whole section, so changing the row order in setDataSource can also
// change which header text is found.
std::string MakeMoneyVC::headerTextOf(int section) const {
  if (section < 0 || static_cast<std::size_t>(section) >= sections_.size()) return "";
  const auto& rows = sections_[static_cast<std::size_t>(section)];
  if (rows.empty()) return "";
  const auto found = dicTitle_.find(rows.front());
  return found == dicTitle_.end() ? "" : found->second;
}

int MakeMoneyVC::numberOfRows(ui::TableView&, int section) {
  if (section < 0 || static_cast<std::size_t>(section) >= sections_.size()) return 0;
  return static_cast<int>(sections_[static_cast<std::size_t>(section)].size());
}

std::shared_ptr<ui::View> MakeMoneyVC::viewForHeader(ui::TableView&, int section) {
  const double width = earningScreenWidth();
  auto header = foundation::make<ui::View>(ui::Rect{0, 0, width, kHeaderHeight});
  auto label = foundation::make<ui::Label>(ui::Rect{15, 0, width - 30, kHeaderHeight});
  label->setTextColor(ui::Color::hex("3c3f41"));
  label->setFont(ui::Font::system(14));
  const std::string marked = headerTextOf(section);
  label->setText(red_markup::plain(marked));
  // The note goes in light grey, the colour the page's header style names.
  label->setAttributedText(red_markup::attributed(marked, ui::Color::hex("b6b6b6")));
  header->addSubview(label);
  return header;
}

// The pointer leads into sections_ and is good only until the sections are next rebuilt. A path
// outside them gives null.
const std::string* MakeMoneyVC::titleAt(ui::IndexPath path) const {
  if (path.section < 0 || static_cast<std::size_t>(path.section) >= sections_.size()) return nullptr;
  const auto& rows = sections_[static_cast<std::size_t>(path.section)];
  if (path.row < 0 || static_cast<std::size_t>(path.row) >= rows.size()) return nullptr;
  return &rows[static_cast<std::size_t>(path.row)];
}

std::shared_ptr<ui::TableViewCell> MakeMoneyVC::cellForRow(ui::TableView& table, ui::IndexPath path) {
  auto cell = ui::reusableOrLoadedCell<MakeMoneyCell>(table, MakeMoneyCell::kIdentifier, MakeMoneyCell::kLayoutName);
  const std::string* title = titleAt(path);
  if (!cell || !title) return cell;
  cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  if (auto label = cell->labelTitle()) label->setText(*title);
  if (auto icon = cell->imgType()) icon->setImage(ui::Image::named(earningIconOf(*title)));
  if (auto right = cell->labelRight()) {
    // Set again for the current screen width, as a reused cell may have been laid out for another
    // one.
    right->setFrame({earningScreenWidth() - 190, 0, 160, kRowHeight});
    const std::string reward = earningRewardOf(*title);
    right->setText(red_markup::plain(reward));
    // A row without a reward passes no attributed text at all, so a reused cell does not keep the
    // coloured text of its earlier row.
    right->setAttributedText(reward.empty() ? std::nullopt
                                            : std::optional<ui::AttributedString>(red_markup::attributed(reward)));
  }
  return cell;
}

void MakeMoneyVC::didSelectRow(ui::TableView&, ui::IndexPath path) {
  const std::string* found = titleAt(path);
  if (!found) return;
  // Copied, so that the comparisons and actions below do not depend on sections_ staying
  // unchanged.
  const std::string title = *found;
  if (title == kApprentices) {
    if (auto navigation = navigationController()) {
      navigation->pushViewController(foundation::make<MyDiscipleVC>(), true);
    }
  } else if (title == kQQFriend) {
    shareQQ();
  } else if (title == kWeChatFriend) {
    shareWeixinFriend();
  } else if (title == kWeChatMoments) {
    shareWeixinTimeLine();
  } else if (title.find(kTasks) != std::string::npos) {
    shell::pushHidingTabBar(*this, foundation::make<IntegralWallVC>());
  } else if (title.find(kFollow) != std::string::npos) {
    shell::pushScreenNamed(*this, "AboutUsViewController");
  }
}

void MakeMoneyVC::share(services::ShareTarget target, const std::string& title) {
  app_share::post(target, {title, kContentText, app_share::linkOf(kSharePath, target), "logo"});
}

void MakeMoneyVC::shareWeixinFriend() { share(services::ShareTarget::WeChatFriend, kLinkTitle); }
// Moments gets the long sentence as its title as well as its text; the two friend targets get the
// short link title.
void MakeMoneyVC::shareWeixinTimeLine() { share(services::ShareTarget::WeChatMoments, kContentText); }
void MakeMoneyVC::shareQQ() { share(services::ShareTarget::QQFriend, kLinkTitle); }

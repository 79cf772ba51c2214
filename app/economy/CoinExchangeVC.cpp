/*
 * Lays out a points header over a grid of exchange tiles and turns a tap into the matching screen.
 * viewDidLoad adds the header, then setCoinBtn reads the configuration, chooses the tile list and
 * creates the views. tiles_ links drawing to tapping: button i is tagged kTileTagBase + i, and
 * btnCoinClicked works back from the tag to the target. viewWillAppear renews only the balance, so
 * a configuration that changes later leaves the grid as it is.
 */
#include "app/economy/CoinExchangeVC.h"

#include <algorithm>
#include <cmath>

#include "app/economy/ExperienceVC.h"
#include "app/economy/GetMoneyVC.h"
#include "app/economy/VipDetaildVC.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/models/UserModel.h"
#include "app/shell/screens/WebviewDetailsVC.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/format.h"
#include "platform/services/remote_config.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kExchangeHeaderHeight = 70;

ui::Size exchangeScreenSize() { return ui::Screen::main().bounds().size; }

}  // namespace

const std::vector<CoinExchangeVC::Tile>& CoinExchangeVC::cashAndVipTiles() {
  // The VIP tile must stay last, because vipTile takes the back of this list.
  static const std::vector<Tile> tiles{
      {"30", "600 积分", "30元"},      {"50", "1000 积分", "50元"},     {"100", "2000 积分", "100元"},
      {"200", "4000 积分", "200元"},   {"500", "10000 积分", "500元"},  {"vip_new", "VIP", kVipTarget},
  };
  return tiles;
}

const CoinExchangeVC::Tile& CoinExchangeVC::vipTile() { return cashAndVipTiles().back(); }

void CoinExchangeVC::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setAutomaticallyAdjustsScrollViewInsets(false);
  setNavStaus(1, "积分兑换", true);
  addItemWithTitle("", "guide_icon", &CoinExchangeVC::btnRightClicked, false);
  addHeader();
  setCoinBtn();
}

void CoinExchangeVC::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  showBalance();
}

void CoinExchangeVC::addHeader() {
  const double width = exchangeScreenSize().width;
  auto header = foundation::make<ui::View>(ui::Rect{0, 64, width, kExchangeHeaderHeight});
  header->setBackgroundColor(ui::Color::white());
  auto caption = foundation::make<ui::Label>(ui::Rect{15, 0, 80, kExchangeHeaderHeight});
  caption->setFont(ui::Font::system(15));
  caption->setTextColor(ui::Color::hex("3c3f41"));
  caption->setText("当前积分");
  // Ends 15 points before the details button: at width 375 it runs from 95 to 260 and the button
  // starts at 275.
  auto label = foundation::make<ui::Label>(ui::Rect{95, 0, width - 210, kExchangeHeaderHeight});
  label->setFont(ui::Font::named("Helvetica-Bold", 30));
  label->setTextColor(ui::Color::hex("fe4a7a"));
  auto details = foundation::make<ui::Button>(ui::Rect{width - 100, 15, 85, 40});
  details->setTitle("积分明细");
  details->setTitleColor(ui::Color::hex("808080"));
  details->titleLabel().setFont(ui::Font::system(14));
  details->addTarget(weakSelf<CoinExchangeVC>(), &CoinExchangeVC::btnDetailsClicked, ui::ControlEvent::TouchUpInside);
  for (const auto& part : std::vector<std::shared_ptr<ui::View>>{caption, label, details}) header->addSubview(part);
  view()->addSubview(header);
  // The view tree owns the label and the screen keeps only a weak pointer, so labelCoin() is null
  // until the header is added.
  labelCoin_ = label;
}

void CoinExchangeVC::showBalance() {
  if (auto label = labelCoin()) {
    const double points = UserModel::sharedInstance()->moneyIntegral();
    // The fraction is cut, not rounded: 599.9 shows as 599, where rounding would show 600, the
    // price of the smallest cash tile.
    label->setText(foundation::format("%ld", static_cast<long>(std::trunc(points))));
  }
}

// Reads the configuration kept by setCoinBtn, so before that call, or when it could not be read,
// the answer is false. A closed version equal to the running one also hides the cash tiles, even
// with "isOpen" at 1.
bool CoinExchangeVC::cashTilesOpen() const {
  if (UserModel::sharedInstance()->sex() == 1) return false;
  if (!dicJson_ || foundation::intValue(foundation::get(*dicJson_, "isOpen")) != 1) return false;
  return AppGeneral::closeVersion() != foundation::Bundle::main().shortVersion();
}

void CoinExchangeVC::setCoinBtn() {
  dicJson_ = AppGeneral::dictionaryWithJsonString(services::RemoteConfig::shared().value(kConfigKey));
  // JSON text can also hold a list or a bare number; dropping those lets cashTilesOpen look up its
  // key in an object.
  if (dicJson_ && !dicJson_->is_object()) dicJson_.reset();
  showBalance();

  const ui::Size screen = exchangeScreenSize();
  scroView_ = foundation::make<ui::ScrollView>(ui::Rect{0, kGridTop, screen.width, screen.height - kGridTop});
  view()->addSubview(scroView_);

  tiles_ = cashTilesOpen() ? cashAndVipTiles() : std::vector<Tile>{vipTile()};
  // Two columns share the width left by 15-point margins and a 20-point gap: 375 gives 162.5 each.
  // The 20 and 50 in the height match the insets in messviewFrame, so the picture keeps its ratio
  // of 0.596875; change them together.
  const double w = (screen.width - 30 - 20) * 0.5;
  const double h = (w - 20) * 0.596875 + 50;
  double lowest = 0;
  for (size_t i = 0; i < tiles_.size(); ++i) {
    // Even indexes go left and odd ones right. At width 375, tile 3 is in the second column and
    // second row, with x at 197.5 and its right edge at 360.
    const ui::Rect frame{(w + 20) * static_cast<double>(i % 2) + 15, (h + 10) * static_cast<double>(i / 2), w, h};
    scroView_->addSubview(messviewFrame(tiles_[i].caption, tiles_[i].picture, kTileTagBase + static_cast<int>(i), frame));
    lowest = std::max(lowest, frame.maxY());
  }
  // Never lower than the visible area, even for the single VIP tile; a longer grid gets 15 points
  // below its last row.
  scroView_->setContentSize({screen.width, std::max(scroView_->frame().height(), lowest + 15)});
}

std::shared_ptr<ui::View> CoinExchangeVC::messviewFrame(const std::string& coin, const std::string& pic, int tag,
                                                        ui::Rect frame) {
  auto tile = foundation::make<ui::View>(frame);
  tile->setBackgroundColor(ui::Color::white());
  auto button = foundation::make<ui::Button>(ui::Rect{10, 10, frame.width() - 20, frame.height() - 50});
  button->setBackgroundImage(ui::Image::named(pic));
  // The tag sits on the button, not on the tile around it, because btnCoinClicked receives the
  // button.
  button->setTag(tag);
  button->addTarget(weakSelf<CoinExchangeVC>(), &CoinExchangeVC::btnCoinClicked, ui::ControlEvent::TouchUpInside);
  auto caption = foundation::make<ui::Label>(ui::Rect{0, frame.height() - 40, frame.width(), 40});
  caption->setTextAlignment(ui::TextAlignment::Center);
  caption->setFont(ui::Font::system(15));
  caption->setTextColor(ui::Color::red());
  caption->setText(coin);
  tile->addSubview(button);
  tile->addSubview(caption);
  return tile;
}

void CoinExchangeVC::btnCoinClicked(ui::Button& sender) {
  const int index = sender.tag() - kTileTagBase;
  auto navigation = navigationController();
  // Checked before the cast to size_t, since a tag below 100 gives a negative index.
  if (!navigation || index < 0 || static_cast<size_t>(index) >= tiles_.size()) return;
  // Copied into a std::string so that the comparison with kVipTarget is by text, not by pointer.
  const std::string target = tiles_[static_cast<size_t>(index)].target;
  if (target == kVipTarget) {
    auto vip = foundation::make<VipDetaildVC>();
    vip->setIsExChange(true);
    navigation->pushViewController(vip, true);
    return;
  }
  auto withdrawal = foundation::make<GetMoneyVC>();
  // Set before the push so that the amount, such as "30元", is in place when the screen appears.
  withdrawal->setStrGetMoney(target);
  navigation->pushViewController(withdrawal, true);
}

void CoinExchangeVC::btnRightClicked() {
  auto navigation = navigationController();
  if (!navigation) return;
  auto guide = foundation::make<WebviewDetailsVC>();
  guide->setIsNews(true);
  guide->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(guide, true);
}

void CoinExchangeVC::btnDetailsClicked() {
  auto navigation = navigationController();
  if (navigation) navigation->pushViewController(foundation::make<ExperienceVC>(), true);
}

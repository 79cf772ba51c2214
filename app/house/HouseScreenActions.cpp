/*
 * Gives the house screens one common set of steps as free functions that keep no state of their
 * own. setUpTable is for the moment a list screen loads, while showClearBar and restoreBar are a
 * pair for each time a screen appears and disappears. gradeHouse posts to the server and, on
 * success, hands the house id to HouseSignBook, which keeps the local count and the reminders.
 */
#include "app/house/HouseScreenActions.h"

#include "app/house/HouseSignBook.h"
#include "app/house/ShowHouseGradeView.h"
#include "app/house/ShowInvitateOtherView.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/CoinNotEnough.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/links/PersonScreen.h"
#include "platform/foundation/value.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace house_actions {

void setUpTable(BaseTableViewController& screen, const std::string& title) {
  screen.setNavStaus(1, title, true);
  screen.view()->setBackgroundColor(ui::Color::hex("fe4a7a"));
  screen.setTableViewWithtytle(ui::TableViewStyle::Grouped, true);
  screen.tableView()->refresh().removeFooter();
  const ui::Size size = ui::Screen::main().bounds().size;
  // The height grows by the same 64 points the top moves up, so the bottom edge stays on the
  // screen's: for a height of 667, -64 + 731 = 667.
  screen.tableView()->setFrame({0, -64, size.width, size.height + 64});
}

void showClearBar(ui::ViewController& screen) {
  if (auto navigation = screen.navigationController()) navigation->navigationBar().setBackgroundImage(ui::Image::named("alpha_0"));
}

void restoreBar(BaseViewController& screen) {
  // The view has to leave its superview before the pointer is cleared, since viewNav() is the only
  // handle on it here.
  if (screen.viewNav()) screen.viewNav()->removeFromSuperview();
  screen.setViewNav(nullptr);
  if (auto navigation = screen.navigationController()) {
    navigation->navigationBar().setBackgroundImage(ui::Image::named("nav_head.png"));
  }
}

void pushPerson(ui::ViewController& from, const std::string& userID) {
  PersonScreen::push(from, userID);
}

void invite(ui::ViewController& from, const ui::Button& sender, const std::string& houseID) {
  // The button's title is the only record of a waiting invitation used here, so whoever sets that
  // title must keep these characters in it.
  if (sender.title().find("等待") != std::string::npos) {
    AppGeneral::showMessage(kWaitingText, 0.4);
    return;
  }
  ShowInvitateOtherView::ShowInvitateViewWithModel(houseID, from.weakSelf<ui::ViewController>().lock());
}

void gradeHouse(ui::ViewController& screen, std::int64_t kind, const std::string& houseID,
                std::function<void()> upgraded) {
  const char* path = kind == ShowHouseGradeView::kSignIn        ? kSignInPath
                     : kind == ShowHouseGradeView::kCoinUpgrade ? kUpgradePath
                                                                : nullptr;
  // Leaves before the indicator starts, because no request follows for a kind without a path.
  if (!path) return;
  HYActivityIndicator::startActivityAnimation(*screen.view());
  std::weak_ptr<ui::ViewController> weak = screen.weakSelf<ui::ViewController>();
  // The house id is copied and the callback moved in, because the parameters are gone by the time
  // a later reply arrives.
  auto answered = [weak, kind, houseID, upgraded = std::move(upgraded)](const foundation::Value& reply, const auto&) {
    auto shown = weak.lock();
    if (!shown) return;
    const auto result = replyResult(reply);
    if (kind == ShowHouseGradeView::kCoinUpgrade) {
      if (result != kResultSuccess) {
        CoinNotEnough::ShowLackCoinAlertWithVC(*shown, result, replyMessage(reply));
        return;
      }
      AppGeneral::showMessage("升级成功", 0.4);
      // The callback may be empty, and calling an empty std::function throws.
      if (upgraded) upgraded();
      HouseSignBook::recordUpgrade(houseID);
      return;
    }
    if (result != kResultSuccess) return;
    AppGeneral::showMessage("签到成功", 0.4);
    HouseSignBook::recordSignIn(houseID);
  };
  NetWorkConnect::manager()->postDataWith({{"house_id", houseID}}, path, std::move(answered));
}

}  // namespace house_actions

/*
 * Checks the alert for a failed purchase, which one shared instance shows on behalf of whichever
 * screen asked last. Code 212 gives the fixed text about too few coins and a button that opens the
 * coin store on that screen's stack, while code 0 gives the text passed in and a single button.
 * The instance holds the screen weakly and is replaced once its alert is dismissed.
 */
#include "app/shell/views/CoinNotEnough.h"

#include <gtest/gtest.h>

#include "app/economy/CoinStoreVC.h"
#include "app/shell/screens/BaseViewController.h"
#include "tests/app/shell/economy_fixture.h"

namespace {

class CoinShortage : public EconomyScreens {
 protected:
  std::shared_ptr<BaseViewController> openAsker() { return open(foundation::make<BaseViewController>()); }
};

TEST_F(CoinShortage, OneAlertAtATimeAndTheNextFailureBuildsItsOwn) {
  auto asker = openAsker();
  CoinNotEnough::ShowLackCoinAlertWithVC(*asker, 212, "房子太贵");
  // This call comes while the first alert is still up, so it neither adds a second one nor changes
  // the text.
  CoinNotEnough::ShowLackCoinAlertWithVC(*asker, 0, "家具已售完");
  ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(h.alert().message(), CoinNotEnough::kCoinsShortText) << "212 never shows the server's text";
  EXPECT_EQ(h.alert().view().buttonTitle(1), "去购买");
  h.alert().click("取消");
  EXPECT_FALSE(h.alertShowing());
  EXPECT_FALSE(pushed()) << "cancel only closes";

  CoinNotEnough::ShowLackCoinAlertWithVC(*asker, 0, "家具已售完");
  ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(h.alert().message(), "家具已售完");
  EXPECT_EQ(h.alert().view().numberOfButtons(), 1);
  h.alert().click("我知道了");

  CoinNotEnough::ShowLackCoinAlertWithVC(*asker, 212, "");
  EXPECT_EQ(h.alert().message(), CoinNotEnough::kCoinsShortText) << "not the earlier message";
}

TEST_F(CoinShortage, BuyingOpensTheStoreOnTheLatestCallersStack) {
  auto first = openAsker();
  CoinNotEnough::ShowLackCoinAlertWithVC(*first, 212, "");
  auto other = foundation::make<BaseViewController>();
  auto otherStack = h.showInNavigation(other);
  // The alert already showing stays the only one, but this call replaces the screen it will push
  // on: the store lands on otherStack, and the first stack keeps its single screen.
  CoinNotEnough::ShowLackCoinAlertWithVC(*other, 212, "");
  ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
  h.alert().click("去购买");
  h.advance(ui::NavigationController::kTransitionDuration);
  auto store = std::dynamic_pointer_cast<CoinStoreVC>(otherStack->topViewController());
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->hidesBottomBarWhenPushed());
  EXPECT_EQ(stack->viewControllers().size(), 1u);
  EXPECT_TRUE(h.exists(testkit::byText(CoinStoreVC::kTitle)));
}

TEST_F(CoinShortage, AClosedAskerGetsNothingPushedAndTheInstanceGoes) {
  // Made without a navigation stack, which would keep the screen alive, so that reset() below
  // drops the last strong reference.
  auto asker = foundation::make<BaseViewController>();
  CoinNotEnough::ShowLackCoinAlertWithVC(*asker, 212, "");
  // Holding the old instance keeps its address from being reused, so the comparison at the end can
  // tell a new instance from the old one.
  const auto shared = CoinNotEnough::sharedInstance();
  asker.reset();
  EXPECT_FALSE(shared->weakVC());
  h.alert().click("去购买");
  EXPECT_FALSE(h.alertShowing());
  EXPECT_NE(CoinNotEnough::sharedInstance(), shared) << "the slot was emptied on dismissal";
}

}  // namespace

#include "app/shell/screens/WebviewDetailsVC.h"

#include <gtest/gtest.h>

#include "app/shell/AppSettings.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/models/UserModel.h"
#include "platform/ui/navigation_controller.h"
#include "tests/app/shell/screen_fixture.h"

namespace {

using foundation::make;

class WebPage : public Screens {
 protected:
  std::shared_ptr<WebviewDetailsVC> open(const std::string& url) {
    auto page = make<WebviewDetailsVC>();
    page->setUrlStr(url);
    stack = h.showInNavigation(make<BaseViewController>());
    stack->pushViewController(page, false);
    h.runUntilIdle();
    return page;
  }

  std::shared_ptr<ui::NavigationController> stack;
};

TEST_F(WebPage, ALoadingPageBlocksTheScreenUntilItFinishesOrFails) {
  auto page = open("https://example.com/help");
  EXPECT_EQ(page->labelTitle()->text(), "详情");
  EXPECT_EQ(page->webView()->requestedURLs(), (std::vector<std::string>{"https://example.com/help"}));
  EXPECT_TRUE(HYActivityIndicator::isAnimating());
  EXPECT_NE(h.catcher(page->webView()), page->webView()) << "the cover takes the touches";
  page->webView()->finishLoad();
  EXPECT_FALSE(HYActivityIndicator::isAnimating());
  EXPECT_EQ(page->webView()->evaluatedScripts(),
            (std::vector<std::string>{"document.documentElement.style.webkitTouchCallout='none';"}));

  page->webView()->simulateLinkTap("https://example.com/broken");
  h.runUntilIdle();
  EXPECT_TRUE(HYActivityIndicator::isAnimating());
  page->webView()->failLoad("timed out");
  EXPECT_FALSE(HYActivityIndicator::isAnimating());
}

TEST_F(WebPage, ALinkTheSystemOpensLeavesNoSpinnerBehind) {
  auto page = open("https://example.com/contact");
  page->webView()->finishLoad();
  page->webView()->simulateLinkTap("tel:4008001234");
  h.runUntilIdle();
  EXPECT_EQ(h.openedURLs().back(), "tel:4008001234");
  EXPECT_FALSE(HYActivityIndicator::isAnimating());
  EXPECT_EQ(h.catcher(page->webView()), page->webView());
}

TEST_F(WebPage, LeavingWhileLoadingStopsTheSpinner) {
  auto page = open("https://example.com/slow");
  ASSERT_TRUE(HYActivityIndicator::isAnimating());
  page->btnLeftClicked();
  h.advance(ui::NavigationController::kTransitionDuration);
  EXPECT_FALSE(HYActivityIndicator::isAnimating());
  EXPECT_EQ(stack->viewControllers().size(), 1u);
}

TEST_F(WebPage, BackGoesBackInsideThePageFirst) {
  auto page = open("https://example.com/a");
  page->webView()->finishLoad();
  page->webView()->simulateLinkTap("https://example.com/b");
  h.runUntilIdle();
  page->webView()->finishLoad();
  page->btnLeftClicked();
  h.runUntilIdle();
  page->webView()->finishLoad();
  EXPECT_EQ(page->webView()->currentURL(), "https://example.com/a");
  EXPECT_EQ(stack->viewControllers().size(), 2u);
  page->btnLeftClicked();
  h.advance(ui::NavigationController::kTransitionDuration);
  EXPECT_EQ(stack->viewControllers().size(), 1u);
}

TEST_F(WebPage, TheNewcomerGuidesFollowTheUsersSex) {
  struct Case {
    bool news;
    double sex;
    const char* page;
  };
  const Case cases[] = {{true, 2, "girl.html"}, {true, 1, "boy.html"}, {false, 2, "girlhome.html"}, {false, 0, "boyhome.html"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    auto user = make<UserModel>();
    user->setSex(c.sex);
    UserModel::reloadWithModel(*user);
    auto guide = make<WebviewDetailsVC>();
    guide->setIsNews(c.news);
    guide->setIsHouseGuide(!c.news);
    h.showInNavigation(guide);
    EXPECT_EQ(guide->labelTitle()->text(), "新手指导");
    EXPECT_EQ(guide->webView()->requestedURLs().back(), AppSettings::current()->services.guideWebHost + c.page);
    HYActivityIndicator::stopActivityAnimation();
  }
}

}  // namespace

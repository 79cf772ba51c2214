#include "app/shell/views/CyHudView.h"

#include <gtest/gtest.h>

#include "app/shell/views/DDIndicator.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/views/LoadingView.h"
#include "platform/testing/harness.h"
#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/animation_log.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace {

// A screen with one button, to see where touches go.
class Indicators : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = foundation::make<ui::ViewController>();
    h.show(screen);
    button = foundation::make<ui::Button>(ui::Rect{110, 224, 100, 40});
    button->setTitle("确定");
    button->addAction([this](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
    screen->view()->addSubview(button);
  }

  bool buttonReachable() { return h.catcher(button) == button; }

  testkit::Harness h;
  std::shared_ptr<ui::ViewController> screen;
  std::shared_ptr<ui::Button> button;
  int taps = 0;
};

TEST_F(Indicators, AToastShowsForAboutHalfASecondAndDropsAnyOtherMeanwhile) {
  CyHudView::showMessage("网络不给力");
  EXPECT_TRUE(CyHudView::isVisible());
  auto box = CyHudView::shareInstance();
  EXPECT_EQ(box->frame(), (ui::Rect{40, 225.5, 240, 37}));  // one 14-pt line (17) + 20, centred at (160, 244)
  h.advance(0.1);
  CyHudView::showMessage("第二条");
  h.advance(0.4);
  EXPECT_TRUE(h.overlays().showing("网络不给力")) << "fading from 0.4 s";
  EXPECT_TRUE(CyHudView::isVisible());
  h.advance(0.06);  // the fade ends at 0.55 s
  EXPECT_FALSE(h.overlays().showing("网络不给力"));
  EXPECT_FALSE(CyHudView::isVisible());
  EXPECT_FALSE(h.overlays().everShowed("第二条"));

  CyHudView::showMessage("");
  EXPECT_FALSE(CyHudView::isVisible());
}

TEST_F(Indicators, WithoutAKeyWindowAToastDoesNotBlockTheLaterOnes) {
  ui::Application::shared().setKeyWindow(nullptr);
  CyHudView::showMessage("无处可显示");
  EXPECT_FALSE(CyHudView::isVisible());
  h.window().makeKeyWindow();
  CyHudView::showMessage("可以显示");
  EXPECT_TRUE(h.overlays().showing("可以显示"));
}

TEST_F(Indicators, ALongToastGrowsDownNeverSideways) {
  CyHudView::showMessage(std::string(60, 'a'));  // 60 x 7 points: two lines in 220
  const auto box = CyHudView::shareInstance();
  EXPECT_EQ(box->frame().width(), 240);
  EXPECT_EQ(box->frame().height(), 2 * 17 + 20);
}

TEST_F(Indicators, TouchesGoThroughAToast) {
  CyHudView::showMessage("已保存");
  EXPECT_TRUE(h.tap(button));
  EXPECT_EQ(taps, 1);
}

TEST_F(Indicators, StoppingTakesTheBoxDownAtOnceAndALateFadeLeavesTheNextBoxAlone) {
  CyHudView::showMessage("第一条");
  h.advance(0.2);
  CyHudView::stopShareView();
  EXPECT_FALSE(h.overlays().showing("第一条"));
  EXPECT_FALSE(CyHudView::isVisible());
  h.advance(1);  // its hide finds no box
  CyHudView::stopShareView();  // nothing up: nothing happens

  CyHudView::showMessage("第二条");
  h.advance(0.45);  // fading
  CyHudView::stopShareView();
  CyHudView::showMessage("第三条");
  h.advance(0.15);  // the second toast's fade ends now
  EXPECT_TRUE(CyHudView::isVisible());
  CyHudView::showMessage("第四条");
  EXPECT_FALSE(h.overlays().everShowed("第四条")) << "one box at a time";
  h.advance(0.5);
  EXPECT_FALSE(h.overlays().showing("第三条"));
}

TEST_F(Indicators, TheTitledBoxStacksItsDetailsUnderTheTitle) {
  CyHudView::showTitle("提示", "已发送");
  auto box = CyHudView::shareInstance();
  EXPECT_EQ(box->labelTitle()->text(), "提示");
  EXPECT_EQ(box->labelDetails()->frame(), (ui::Rect{10, 45, 220, 17}));
  EXPECT_EQ(box->frame().height(), 45 + 17 + 20);
  h.advance(0.6);
  EXPECT_FALSE(CyHudView::isVisible());
}

TEST_F(Indicators, TheLoadingPanelHoldsTheHostUntilStopped) {
  CyHudView::startAnimation("加载中", *screen->view());
  auto box = CyHudView::shareInstance();
  EXPECT_EQ(box->frame().size, (ui::Size{100, 90}));
  EXPECT_EQ(box->labelTitle()->text(), "加载中");
  EXPECT_FALSE(buttonReachable());
  CyHudView::showMessage("丢弃");
  EXPECT_FALSE(h.overlays().everShowed("丢弃"));
  h.advance(1);
  EXPECT_GT(box->angle(), 0);
  EXPECT_TRUE(CyHudView::isVisible()) << "it does not go by itself";
  CyHudView::stopShareView();
  EXPECT_TRUE(buttonReachable());
  EXPECT_EQ(box->superview(), nullptr);
  h.advance(0.1);  // the turn under way ends
  const double turned = box->angle();
  h.advance(1);
  EXPECT_EQ(box->angle(), turned) << "its timer stopped";
}

TEST_F(Indicators, TheSpinnersCoverTakesTheHostsTouchesUnlessAskedNotTo) {
  HYActivityIndicator::stopActivityAnimation();  // nothing runs: nothing happens
  EXPECT_TRUE(buttonReachable());

  HYActivityIndicator::startActivityAnimation(*screen->view());
  EXPECT_TRUE(HYActivityIndicator::isAnimating());
  EXPECT_FALSE(buttonReachable());
  auto spinner = h.find<ui::ActivityIndicatorView>();
  ASSERT_TRUE(spinner);
  EXPECT_EQ(spinner->frame(), (ui::Rect{80, 164, 160, 160}));
  EXPECT_TRUE(spinner->isAnimating());
  HYActivityIndicator::stopActivityAnimation();
  EXPECT_FALSE(HYActivityIndicator::isAnimating());
  EXPECT_TRUE(h.tap(button));

  HYActivityIndicator::startActivityAnimation(*screen->view(), true);
  EXPECT_TRUE(h.tap(button));
  EXPECT_EQ(taps, 2);

  // A second start moves the one spinner to the new host; one stop ends it.
  auto other = foundation::make<ui::View>(ui::Rect{0, 0, 100, 100});
  screen->view()->addSubview(other);
  HYActivityIndicator::startActivityAnimation(*other);
  auto cover = h.find<ui::ActivityIndicatorView>()->superview();
  EXPECT_EQ(cover->superview(), other.get());
  EXPECT_EQ(cover->frame().size, (ui::Size{320, 568})) << "the first host's size stays";
  HYActivityIndicator::stopActivityAnimation();
  EXPECT_FALSE(HYActivityIndicator::isAnimating());
}

TEST_F(Indicators, LoadingDotsPulseOneAfterTheOther) {
  auto dots = foundation::make<LoadingView>(ui::Rect{0, 0, 200, 100});
  screen->view()->addSubview(dots);
  EXPECT_EQ(dots->viewBg()->frame(), (ui::Rect{52.5, 40, 95, 20}));
  ASSERT_EQ(dots->viewBg()->subviews().size(), 4u);
  EXPECT_EQ(dots->viewBg()->subviews()[3]->frame(), (ui::Rect{75, 0, 20, 20}));
  const size_t before = h.animations().size();
  dots->startAnimating();
  const auto& records = h.animations();
  ASSERT_EQ(records.size(), before + 4);
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_DOUBLE_EQ(records[before + k].delay, 0.1 * static_cast<double>(k));
    EXPECT_EQ(records[before + k].duration, 0.7);
    EXPECT_TRUE(ui::has(records[before + k].options, ui::AnimationOptions::Repeat | ui::AnimationOptions::Autoreverse));
  }
  dots->stopAnimating();
  for (const auto& dot : dots->viewBg()->subviews()) EXPECT_TRUE(dot->transform().isIdentity());
}

TEST_F(Indicators, TheDrawnSpinnerTurnsAtEachRedrawWhileItRuns) {
  auto spinner = foundation::make<DDIndicator>(ui::Rect{0, 0, 40, 40});
  screen->view()->addSubview(spinner);
  h.runUntilIdle();
  ASSERT_EQ(spinner->drawing().size(), 10u);
  EXPECT_EQ(spinner->drawing().back().color, ui::Color::rgb(33, 31, 31, 1.0));
  const int stage = DDIndicator::stage();
  spinner->startAnimating();
  h.advance(0.35);
  EXPECT_EQ(DDIndicator::stage(), stage + 1 + 3) << "one for the start, one for each of three redraws";
  spinner->stopAnimating();
  EXPECT_TRUE(spinner->isHidden());
  EXPECT_FALSE(spinner->timer()->isValid());
}

}  // namespace

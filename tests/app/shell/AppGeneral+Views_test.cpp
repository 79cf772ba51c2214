#include <gtest/gtest.h>

#include "app/shell/AppGeneral.h"
#include "platform/testing/harness.h"
#include "platform/ui/device.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace {

class ToolboxViews : public ::testing::Test {
 protected:
  ToolboxViews() { h.show(foundation::make<ui::ViewController>()); }

  std::shared_ptr<ui::View> popupPanel() {
    auto panel = foundation::make<ui::View>(ui::Rect{0, 0, 320, 568});
    panel->setTag(2000);
    h.window().addSubview(panel);
    return panel;
  }

  testkit::Harness h;
};

TEST_F(ToolboxViews, AToastClosesTheOpenPanelAndEachStaysItsOwnTime) {
  auto panel = popupPanel();
  AppGeneral::showMessage("", 1);
  h.runUntilIdle();
  EXPECT_TRUE(panel->superview()) << "an empty text shows nothing and closes nothing";

  AppGeneral::showMessage("已保存", 1);
  h.advance(0.5);
  AppGeneral::showMessage("已发送", 2);
  h.runUntilIdle();
  EXPECT_FALSE(panel->superview());
  EXPECT_TRUE(h.overlays().showing("已保存"));
  EXPECT_TRUE(h.overlays().showing("已发送")) << "toasts overlap";
  auto toast = h.find<ui::ProgressHud>();
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->mode(), ui::ProgressHudMode::Text);
  EXPECT_EQ(toast->labelFont().size, 15);
  EXPECT_EQ(toast->margin(), 10);
  h.advance(1);
  EXPECT_FALSE(h.overlays().showing("已保存"));
  EXPECT_TRUE(h.overlays().showing("已发送"));
  h.advance(2);
  EXPECT_EQ(h.overlays().onScreenCount(), 0u);
}

TEST_F(ToolboxViews, EmptyStateViews) {
  auto wide = AppGeneral::DefaultMessage("暂无数据");
  EXPECT_EQ(wide->frame(), (ui::Rect{0, 0, 320, 300}));
  auto picture = std::dynamic_pointer_cast<ui::ImageView>(wide->subviews().at(0));
  auto label = std::dynamic_pointer_cast<ui::Label>(wide->subviews().at(1));
  ASSERT_TRUE(picture && label);
  EXPECT_EQ(picture->frame(), (ui::Rect{128, 60, 64, 58}));
  EXPECT_EQ(label->frame(), (ui::Rect{0, 128, 320, 14}));
  EXPECT_EQ(label->text(), "暂无数据");

  auto narrow = AppGeneral::DefaultNormalMessage("空", 200);
  EXPECT_EQ(narrow->subviews().at(0)->frame(), (ui::Rect{72.5, 60, 55, 105}));
  EXPECT_EQ(narrow->subviews().at(1)->frame(), (ui::Rect{0, 185, 200, 14}));
}

TEST_F(ToolboxViews, APhoneCallAsksTheSystemOrSaysTheDeviceCannot) {
  auto& screen = *h.top()->view();
  AppGeneral::callPhone("138-0013 8000.", screen);
  h.runUntilIdle();
  ASSERT_FALSE(h.openedURLs().empty());
  EXPECT_EQ(h.openedURLs().back(), "telprompt:13800138000");

  ui::Device::current().setModelForTest("iPad");
  const auto opened = h.openedURLs().size();
  AppGeneral::callPhone("13800138000", screen);
  h.runUntilIdle();
  EXPECT_EQ(h.openedURLs().size(), opened);
  EXPECT_TRUE(h.overlays().showing("您的设备不能打电话!"));
  ui::Device::current().setModelForTest("iPhone");
}

TEST_F(ToolboxViews, AResetButtonComesBackAfterAMoment) {
  auto button = AppGeneral::buttonWithFrame({10, 10, 80, 30});
  EXPECT_EQ(button->buttonType(), ui::ButtonType::Custom);
  AppGeneral::resetButton(button);
  EXPECT_FALSE(button->isEnabled());
  h.advance(0.29);
  EXPECT_FALSE(button->isEnabled());
  h.advance(0.01);
  EXPECT_TRUE(button->isEnabled());
}

TEST_F(ToolboxViews, TheFlyToPictureLandsAndGoes) {
  auto& host = h.top()->view()->layer();
  bool landed = false;
  AppGeneral::addAnimationWithCenter({100, 200}, {100, 200}, {280, 540}, nullptr, host, [&] { landed = true; });
  auto flying = AppGeneral::sharedInstance()->layerAnimation();
  ASSERT_TRUE(flying);
  EXPECT_EQ(flying->superlayer(), &host);
  EXPECT_EQ(flying->frame(), (ui::Rect{90, 190, 20, 20}));
  auto flight = std::dynamic_pointer_cast<ui::KeyframeAnimation>(flying->animationForKey("buy"));
  ASSERT_TRUE(flight);
  EXPECT_EQ(flight->duration, 0.8);
  EXPECT_EQ(flight->fillMode, ui::FillMode::Forwards);
  EXPECT_FALSE(flight->removedOnCompletion);
  ASSERT_EQ(flight->path.elements().size(), 2u);
  h.advance(0.79);
  EXPECT_FALSE(landed);
  h.advance(0.01);
  EXPECT_TRUE(landed);
  EXPECT_EQ(flying->superlayer(), nullptr);
}

TEST_F(ToolboxViews, TheFlyToCompletionRunsOnceAndIsLetGo) {
  auto& host = h.top()->view()->layer();
  auto screen = std::make_shared<int>(0);
  std::weak_ptr<int> held = screen;
  AppGeneral::addAnimationWithCenter({100, 200}, {100, 200}, {280, 540}, nullptr, host, [screen] { ++*screen; });
  screen.reset();
  h.advance(0.8);
  EXPECT_TRUE(held.expired()) << "the shared instance keeps no screen alive after the landing";
}

TEST_F(ToolboxViews, TheShoppingCountIsKept) {
  AppGeneral::sharedInstance()->addShopingGoods(3);
  EXPECT_EQ(AppGeneral::sharedInstance()->goodCount(), 3);
}

}  // namespace

// Pictures of what the model records no drawing for: the small controls, text views, action
// sheets and the edit menu, and the navigation bar's background under the status bar.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/action_sheet.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/page_control.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/switch.h"
#include "platform/ui/text_view.h"
#include "tests/platform/ui/render/render_fixture.h"

namespace {

using namespace render_test;
using foundation::make;
using ui::Bitmap;
using ui::Color;
using ui::Rect;

// The colour given to the controls and then looked for in their pictures; it has to stay well
// apart from white and red, which the tests count separately.
const Color kTint = Color::blue();

// Plain predicates, so they can be handed straight to count(); both take near()'s small tolerance
// per channel.
bool tinted(Color c) { return near(c, kTint); }
bool white(Color c) { return near(c, Color::white()); }

TEST_F(Render, SegmentedControlsShowTheSelectedSegmentFilledWithItsTitleCutOut) {
  auto root = coloured({0, 0, 200, 50}, Color::white());
  auto control = make<ui::SegmentedControl>(std::vector<std::string>{" 魅力榜 ", " 富豪榜 ", " 豪宅榜 "});
  control->setFrame({10, 10, 180, 30});
  control->setTintColor(kTint);
  control->setSelectedSegmentIndex(1);
  root->addSubview(control);
  const Bitmap bitmap = picture(root, 2);
  // The control is 180 points wide, so each of the three segments is 60 points, or 120 pixels at
  // scale 2, starting at 20, 140 and 260. The areas sit 4 pixels inside each segment, which keeps
  // the outline and the dividers out of the counts.
  const Rect first{24, 24, 112, 52}, second{144, 24, 112, 52}, third{264, 24, 112, 52};
  // More than half of the area, 2912 of 5824 pixels, has to be tint; the rest is left for the
  // title.
  EXPECT_GT(count(bitmap, second, tinted), 112 * 52 / 2) << "the selected segment is filled";
  EXPECT_GT(count(bitmap, second, white), 50) << "its title shows what lies below";
  for (const Rect& other : {first, third}) {
    EXPECT_GT(count(bitmap, other, white), 112 * 52 / 2) << "not filled";
    EXPECT_GT(count(bitmap, other, tinted), 50) << "a title in the tint";
  }
  EXPECT_TRUE(tinted(bitmap.pixel(21, 50))) << "the outline";

  // Root is still in the window from picture(), so the change only needs the harness to go idle
  // before renderView draws it again.
  control->setTitleTextAttributes({Color::red(), {}}, ui::ControlState::Selected);
  h_.runUntilIdle();
  const Bitmap coloured = ui::renderView(*root, 2);
  EXPECT_GT(count(coloured, second, [](Color c) { return c.r > 0.8 && c.g < 0.3 && c.b < 0.5; }), 50)
      << "a selected title colour of its own";
}

TEST_F(Render, SwitchesShowWhetherTheyAreOn) {
  const Color green{76 / 255.0, 217 / 255.0, 100 / 255.0, 1};
  for (const bool on : {false, true}) {
    auto root = coloured({0, 0, 100, 50}, Color::white());
    // The frame asks for 80 by 40, but the switch keeps its own 51 by 31 from the frame's origin:
    // it ends at x = 61, and the last check finds only white from 62 on.
    auto toggle = make<ui::Switch>(Rect{10, 10, 80, 40});
    toggle->setOn(on);
    root->addSubview(toggle);
    const Bitmap bitmap = picture(root);
    const int greenPixels = count(bitmap, {0, 0, 100, 50}, [&](Color c) { return near(c, green); });
    if (on) {
      EXPECT_GT(greenPixels, 600);
      // On and off differ in what lies at each end: with the knob on the right, x = 20 shows the
      // green track and x = 45 the white knob.
      EXPECT_TRUE(near(bitmap.pixel(20, 25), green)) << "the knob is on the right";
      EXPECT_TRUE(white(bitmap.pixel(45, 25)));
    } else {
      EXPECT_EQ(greenPixels, 0);
      EXPECT_GT(count(bitmap, {10, 10, 51, 31}, [](Color c) { return c.r < 0.95 && c.r > 0.7; }), 40) << "a grey rim";
    }
    EXPECT_EQ(count(bitmap, {62, 0, 38, 50}, [](Color c) { return !white(c); }), 0) << "51 points wide, as on the phone";
    // Both rounds share one harness, so this root leaves the window before the next one joins it.
    root->removeFromSuperview();
  }
}

TEST_F(Render, PageControlsShowADotPerPageTheCurrentOneInItsColour) {
  auto root = coloured({0, 0, 100, 20}, Color::white());
  auto pages = make<ui::PageControl>(Rect{0, 0, 100, 20});
  pages->setNumberOfPages(3);
  // Pages count from zero, so 2 is the last of three.
  pages->setCurrentPage(2);
  pages->setPageIndicatorTintColor(kTint);
  pages->setCurrentPageIndicatorTintColor(Color::red());
  root->addSubview(pages);
  const Bitmap bitmap = picture(root, 2);
  const auto red = [](Color c) { return near(c, Color::red()); };
  EXPECT_GT(count(bitmap, {0, 0, 200, 40}, tinted), 2 * 30);
  EXPECT_GT(count(bitmap, {0, 0, 200, 40}, red), 30);
  // The middle of the bitmap is x = 100; red may begin only 16 pixels, 8 points, to the right of
  // it.
  EXPECT_EQ(count(bitmap, {0, 0, 100 + 16, 40}, red), 0) << "the third dot is the last, right of the middle";
  EXPECT_TRUE(tinted(bitmap.pixel(100, 20))) << "the middle dot";
}

TEST_F(Render, TextViewsShowTheirLinesOrTheirPlaceholder) {
  // Side by side: an empty view shows its placeholder on one line; a typed one its two lines.
  auto root = coloured({0, 0, 300, 100}, Color::white());
  std::vector<std::shared_ptr<ui::TextView>> views;
  for (const double x : {10.0, 150.0}) {
    views.push_back(make<ui::TextView>(Rect{x, 10, 120, 80}));
    views.back()->setFont(ui::Font::system(16));
    views.back()->setPlaceholder("请输入聊天内容");
    root->addSubview(views.back());
  }
  // Fourteen characters of about 16 points need some 224, more than the view's 120, so the text
  // has to wrap. The placeholder's seven need about 112 and stay on one line.
  views[1]->setText("晚上一起听歌吗晚上一起听歌吗");
  const Bitmap bitmap = picture(root, 2);
  // Looser than the fixture's dark(): a grey up to 0.9 counts here, where dark() stops at 0.8, so
  // pale placeholder text is seen too.
  const auto ink = [](Color c) { return c.a > 0 && c.r + c.g + c.b < 2.7; };
  const auto line = [&](double x, int index) { return count(bitmap, {2 * x, 36.0 + 40 * index, 240, 36}, ink); };
  EXPECT_GT(line(10, 0), 50) << "the placeholder";
  EXPECT_EQ(line(10, 1), 0);
  EXPECT_GT(line(150, 0), 50) << "the text";
  EXPECT_GT(line(150, 1), 50) << "wrapped";
  // The two areas don't overlap, so equal sums mean that no ink lies outside both views.
  EXPECT_EQ(count(bitmap, {0, 0, 600, 200}, ink),
            count(bitmap, {20, 20, 240, 160}, ink) + count(bitmap, {300, 20, 240, 160}, ink))
      << "inside the views";
}

// Tests of what is drawn over the whole window. A white ground and no status bar leave every other
// colour to the thing under test.
class RenderWindow : public Render {
 protected:
  void SetUp() override {
    h_.window().setBackgroundColor(Color::white());
    ui::Application::shared().setStatusBarHidden(true);
    h_.runUntilIdle();
  }
  // Draws the window afresh at one pixel per point, so window coordinates serve as pixel
  // coordinates; call it again after each change.
  Bitmap shown() { return ui::renderWindow(h_.window(), 1); }
};

TEST_F(RenderWindow, AnActionSheetDimsTheScreenAndRisesFromTheBottom) {
  auto sheet = make<ui::ActionSheet>("", std::weak_ptr<ui::ActionSheetDelegate>(), "取消", "删除",
                                     std::vector<std::string>{"举报", "加入黑名单"});
  sheet->showInView(h_.window());
  const Bitmap bitmap = shown();
  // White under a black veil of 0.4 comes out as 0.6.
  EXPECT_TRUE(near(bitmap.pixel(5, 5), {0.6, 0.6, 0.6, 1})) << "dimmed";
  const auto blue = [](Color c) { return c.b > 0.8 && c.r < 0.5; };
  const auto red = [](Color c) { return c.r > 0.8 && c.g < 0.5 && c.b < 0.5; };
  // Rows are 57 points high and the sheet ends 10 above the bottom of 568: cancel starts at 501.
  // Above a gap of 8 come three rows, the destructive one at 322 and the other two from 379 to
  // 493.
  EXPECT_GT(count(bitmap, {10, 568 - 10 - 57, 300, 57}, blue), 20) << "the cancel button at the bottom";
  EXPECT_GT(count(bitmap, {10, 568 - 10 - 57 - 8 - 3 * 57, 300, 57}, red), 20) << "the destructive button on top";
  EXPECT_GT(count(bitmap, {10, 568 - 10 - 57 - 8 - 2 * 57, 300, 2 * 57}, blue), 40) << "the others below it";
  sheet->simulateClick(0);
  EXPECT_TRUE(near(shown().pixel(5, 5), Color::white())) << "gone once a button is chosen";
}

TEST_F(RenderWindow, TheEditMenuPointsAtItsRectangle) {
  auto target = coloured({60, 300, 200, 40}, Color::white());
  h_.window().addSubview(target);
  h_.runUntilIdle();
  auto& menu = ui::MenuController::shared();
  menu.setMenuItems({{"复制", {}}, {"删除", {}}});
  // The rectangle is in the target's own coordinates; in the window it spans x 60 to 260 and y 300
  // to 340. Hence the bubble is looked for in the 50 points above 300, and nothing dark may lie
  // below 340.
  menu.setTargetRect({0, 0, 200, 40}, target);
  menu.setMenuVisible(true, false);
  const auto darkBubble = [](Color c) { return c.r < 0.2 && c.g < 0.2 && c.b < 0.2; };
  EXPECT_GT(count(shown(), {60, 250, 200, 50}, darkBubble), 1000) << "above the rectangle";
  EXPECT_EQ(count(shown(), {0, 340, 320, 228}, darkBubble), 0);
  // The controller is shared, so hiding the menu also keeps it from staying up after this test.
  menu.setMenuVisible(false, false);
  EXPECT_EQ(count(shown(), {0, 0, 320, 568}, darkBubble), 0);
}

TEST_F(RenderWindow, ABarsBackgroundImageReachesUnderTheStatusBarOverTheContent) {
  auto content = coloured({0, 0, 320, 300}, Color::red());
  auto bar = make<ui::NavigationBar>(Rect{0, 20, 320, 44});
  // The image is 64 points high, the bar's 44 plus the 20 above it. Were it kept to the bar's
  // frame, the top 20 rows would show the red content.
  bar->setBackgroundImage(ui::Image::filled(kTint, {320, 64}, 2));
  h_.window().addSubview(content);
  // Added after the content, so that the bar lies on top of it.
  h_.window().addSubview(bar);
  h_.runUntilIdle();
  const Bitmap bitmap = shown();
  EXPECT_EQ(count(bitmap, {0, 0, 320, 64}, tinted), 320 * 64) << "the bar and the status bar's strip";
  EXPECT_TRUE(near(bitmap.pixel(5, 70), Color::red())) << "the content below the bar";
}

}  // namespace

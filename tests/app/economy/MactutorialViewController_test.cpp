/*
 * Checks the guide page, which picks one tall picture by its title and shows it in a scroll view
 * as wide as the screen. The title has to be set before the page opens.
 */
#include "app/economy/MactutorialViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/bundle.h"
#include "platform/ui/screen.h"
#include "tests/app/shell/economy_fixture.h"

namespace {

class GuidePage : public EconomyScreens {
 protected:
  std::shared_ptr<MactutorialViewController> openGuide(const std::string& title) {
    auto guide = foundation::make<MactutorialViewController>();
    guide->setTitleStr(title);
    return open(guide);
  }
};

TEST_F(GuidePage, TheTitleChoosesThePicture) {
  const struct {
    const char* title;
    const char* shownTitle;
    const char* picture;
  } cases[] = {
      {"", "等级说明", "level_introduce"},
      {"收徒说明", "收徒说明", "Teacherandpupil.jpg"},
      {"经验值说明", "经验值说明", "experice_introduce.jpg"},
      {"等级说明", "等级说明", "level_introduce"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    auto guide = openGuide(c.title);
    EXPECT_TRUE(h.exists(testkit::byText(c.shownTitle)));
    ASSERT_TRUE(guide->imageMain()->image());
    EXPECT_EQ(guide->imageMain()->image()->name(), c.picture);
    EXPECT_EQ(guide->imageMain()->frame().width(), ui::Screen::main().bounds().width());
  }
}

TEST_F(GuidePage, ThePictureIsScaledToTheScreenWidth) {
  // The picture is four times as high as wide (3000 / 750), so at screen width its height is width
  // * 4. It is registered before the page opens, because the page sizes itself from it.
  foundation::Bundle::main().registerImage("level_introduce", 750, 3000);
  auto guide = openGuide("");
  const double width = ui::Screen::main().bounds().width();
  EXPECT_EQ(guide->imageMain()->frame(), (ui::Rect{0, 0, width, width * 4}));
  EXPECT_EQ(guide->scrollviewMain()->contentSize(), (ui::Size{width, width * 4}));
  EXPECT_EQ(guide->scrollviewMain()->frame(), guide->view()->bounds());
}

TEST_F(GuidePage, AnUnknownTitleShowsOverAnEmptyPage) {
  // A title that matches no picture is still shown as given; without an image the content height
  // stays 0.
  auto guide = openGuide("别的说明");
  EXPECT_TRUE(h.exists(testkit::byText("别的说明")));
  EXPECT_FALSE(guide->imageMain()->image());
  EXPECT_EQ(guide->scrollviewMain()->contentSize().height, 0);
}

}  // namespace

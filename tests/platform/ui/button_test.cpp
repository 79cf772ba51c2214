#include "platform/ui/button.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace {

using foundation::make;
using ui::ControlState;

TEST(Button, EachStateFallsBackToNormal) {
  auto button = make<ui::Button>();
  button->setTitle("normal");
  button->setTitle("selected", ControlState::Selected);
  button->setTitleColor(ui::Color::red(), ControlState::Highlighted);
  const struct {
    const char* name;
    bool selected;
    bool highlighted;
    bool enabled;
    const char* title;
    ui::Color color;
  } cases[] = {
      {"normal", false, false, true, "normal", ui::Color::white()},
      {"selected", true, false, true, "selected", ui::Color::white()},
      {"highlighted", false, true, true, "normal", ui::Color::red()},
      {"selected and highlighted has no value of its own", true, true, true, "normal", ui::Color::white()},
      {"disabled", false, false, false, "normal", ui::Color::white()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    button->setSelected(c.selected);
    button->setHighlighted(c.highlighted);
    button->setEnabled(c.enabled);
    EXPECT_EQ(button->currentTitle(), c.title);
    EXPECT_EQ(button->currentTitleColor(), c.color);
    EXPECT_EQ(button->titleLabel().text(), c.title) << "the title label follows at once";
  }
  EXPECT_EQ(make<ui::Button>(ui::Rect{}, ui::ButtonType::System)->currentTitleColor(), ui::Color::rgb(0, 122, 255));
}

TEST(Button, ImagesPerStateAndPlacementWithInsets) {
  auto normal = make<ui::Image>(ui::Size{12, 20}, 2);
  auto selected = make<ui::Image>(ui::Size{10, 10}, 2);
  auto button = make<ui::Button>(ui::Rect{0, 0, 35, 35});
  button->setImage(normal);
  button->setImage(selected, ControlState::Selected);
  EXPECT_EQ(button->currentImage(), normal);
  button->setSelected(true);
  EXPECT_EQ(button->currentImage(), selected);
  button->setSelected(false);

  button->layoutIfNeeded();
  EXPECT_EQ(button->imageView().frame(), (ui::Rect{11.5, 7.5, 12, 20})) << "centred";
  button->setImageEdgeInsets({0, -23, 0, 0});
  button->layoutIfNeeded();
  EXPECT_EQ(button->imageView().frame().x(), 0) << "a negative left inset widens the area to the left";
  button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  button->layoutIfNeeded();
  EXPECT_EQ(button->imageView().frame().x(), -23);
}

TEST(Button, AnImageLargerThanItsAreaIsShrunkIntoItInProportion) {
  struct Case {
    const char* name;
    ui::Size image;
    ui::EdgeInsets insets;
    ui::Rect shown;
  };
  const Case cases[] = {
      {"a house in its card", {200, 200}, {4, 15, 4, 15}, {15, 4, 87, 87}},
      {"wider than high", {200, 100}, {}, {0, 18.25, 117, 58.5}},
      {"small enough", {40, 40}, {}, {38.5, 27.5, 40, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto button = make<ui::Button>(ui::Rect{0, 0, 117, 95});
    button->setImage(make<ui::Image>(c.image, 2));
    button->setImageEdgeInsets(c.insets);
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView().frame(), c.shown);
    button->imageView().displayIfNeeded();
    ASSERT_EQ(button->imageView().drawing().size(), 1u);
    EXPECT_EQ(button->imageView().drawing()[0].rect, (ui::Rect{0, 0, c.shown.width(), c.shown.height()}))
        << "the picture is drawn the size it is shown";
  }
}

TEST(Button, SizeThatFitsImageAndTitle) {
  auto button = make<ui::Button>();
  button->titleLabel().setFont(ui::Font::boldSystem(15));
  button->setTitle("保存");
  EXPECT_EQ(button->sizeThatFits({}), (ui::Size{30, 18}));
  button->setImage(make<ui::Image>(ui::Size{22, 22}, 2));
  EXPECT_EQ(button->sizeThatFits({}), (ui::Size{52, 22}));
}

struct Target : foundation::Object {
  std::vector<std::string> calls;
  void pressed() { calls.push_back("pressed"); }
  void pressedBy(ui::Button& sender) { calls.push_back("pressedBy " + sender.currentTitle()); }
};

TEST(Button, TargetsAreWeakAndAddedOnce) {
  auto button = make<ui::Button>();
  button->setTitle("go");
  auto target = make<Target>();
  for (int i = 0; i < 3; ++i) {
    button->addTarget(target->weakSelf<Target>(), &Target::pressed, ui::ControlEvent::TouchUpInside);
  }
  button->addTarget(target->weakSelf<Target>(), &Target::pressedBy, ui::ControlEvent::TouchUpInside);
  int lambdas = 0;
  button->addAction([&](ui::Control&) { ++lambdas; }, ui::ControlEvent::TouchDown);
  button->sendActions(ui::ControlEvent::TouchDown);
  button->sendActions(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(target->calls, (std::vector<std::string>{"pressed", "pressedBy go"}));
  EXPECT_EQ(lambdas, 1);
  target.reset();
  button->sendActions(ui::ControlEvent::TouchUpInside);  // a gone target is skipped
  button->removeTarget(nullptr, ui::ControlEvent::TouchDown);
  button->sendActions(ui::ControlEvent::TouchDown);
  EXPECT_EQ(lambdas, 1);
}

}  // namespace

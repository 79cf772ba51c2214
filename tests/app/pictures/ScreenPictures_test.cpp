// The pictures drawn at build time as the screens show them: every picture a screen of README's
// tour asks for is in the bundle and fits where the screen puts it, and the texts the screens
// draw on our pictures stand out from them (3:1 at least).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/calls/EvaluationVC.h"
#include "app/chat/screen/ChatViewController.h"
#include "app/shell/PersonInfoModel.h"
#include "platform/foundation/bundle.h"
#include "platform/testing/find.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"
#include "tests/app/pictures/contrast_fixture.h"
#include "tests/app/pictures/tour_fixture.h"

namespace {

using testkit::byImage;
using testkit::byText;

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += "\n  " + line;
  return text;
}

// A picture of one colour with a white square over its left third (a glyph, say).
std::shared_ptr<ui::Image> picture(ui::Color colour, bool mark) {
  ui::ImageContext context({90, 30}, false, 2);
  context.graphics().setFillColor(colour);
  context.graphics().fillRect({0, 0, 90, 30});
  if (mark) {
    context.graphics().setFillColor(ui::Color::white());
    context.graphics().fillRect({0, 0, 30, 30});
  }
  return context.image();
}

TEST(PictureChecks, ATextReadsOnlyWhereItStandsOutFromThePictureUnderIt) {
  testkit::Harness h;
  struct Case {
    const char* name;
    const char* picture;
    bool mark;
    const char* text;
    bool coveredByAFill;
    bool unreadable;
  };
  const Case cases[] = {
      {"white on a near-white picture", "f2f2f2", false, "ffffff", false, true},
      {"white on a dark picture", "263238", false, "ffffff", false, false},
      {"white on a light pink, 2.97:1", "ff5a8a", false, "ffffff", false, true},
      {"white on the app's pink, 3.2:1", "fe4a7a", false, "ffffff", false, false},
      {"white over a white glyph on a dark picture", "263238", true, "ffffff", false, true},
      {"pale on a near-white picture, under a fill of the screen's", "f2f2f2", false, "ffffff", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = foundation::make<ui::View>(ui::Rect{0, 0, 320, 100});
    auto image = foundation::make<ui::ImageView>(ui::Rect{10, 10, 90, 30});
    image->setImage(picture(ui::Color::hex(c.picture), c.mark));
    root->addSubview(image);
    if (c.coveredByAFill) {
      auto fill = foundation::make<ui::View>(ui::Rect{10, 10, 90, 30});
      fill->setBackgroundColor(ui::Color::hex("333333"));
      root->addSubview(fill);
    }
    auto label = foundation::make<ui::Label>(ui::Rect{10, 10, 90, 30});
    label->setText("关注TA");
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setFont(ui::Font::system(30));
    label->setTextColor(ui::Color::hex(c.text));
    root->addSubview(label);
    h.window().addSubview(root);
    h.runUntilIdle();
    EXPECT_EQ(!picture_checks::lowContrastTexts(*root).empty(), c.unreadable);
    root->removeFromSuperview();
  }
}

TEST(PictureChecks, APictureShownLargerThanItsButtonIsFound) {
  testkit::Harness h;
  auto root = foundation::make<ui::View>(ui::Rect{0, 0, 320, 200});
  auto shrunk = foundation::make<ui::Button>(ui::Rect{0, 0, 60, 20});
  shrunk->setImage(picture(ui::Color::red(), false));
  // What a button that kept its picture's size would show.
  auto whole = foundation::make<ui::Button>(ui::Rect{0, 100, 60, 20});
  whole->setImage(picture(ui::Color::red(), false));
  whole->addSubview(foundation::make<ui::ImageView>(ui::Rect{0, 0, 90, 30}));
  root->addSubview(shrunk);
  root->addSubview(whole);
  h.window().addSubview(root);
  h.runUntilIdle();
  EXPECT_EQ(picture_checks::overflowingImages(*root).size(), 1u);
}

// The screens README's tour reaches, looked at as a person reaches them.
TEST_F(Tour, TheToursScreensShowEveryPictureWholeAndTheirTextsReadably) {
  launch();
  for (std::size_t tab : {0, 1, 2, 3, 4, 5}) {
    h.selectTab(tab);
    settle();
    look("tab " + std::to_string(tab));
  }

  h.selectTab(1);
  auto chat = foundation::make<ChatViewController>();
  chat->initWithSessionId("20001", "", "小雨", 2);
  push(chat);
  look("chat");
  tapOn(byImage("gift"));
  look("chat's gift picker");
  closeGiftPicker();
  goBack();

  auto chatAgain = foundation::make<ChatViewController>();
  chatAgain->initWithSessionId("20001", "", "小雨", 2);
  push(chatAgain);
  tapOn(byImage("answer_the_phone"));
  look("call");
  tapOn(byImage("off_the_phone"));

  h.selectTab(1);
  auto rating = foundation::make<EvaluationVC>();
  rating->setPersonMD(PersonInfoModel::modelObjectWithDictionary(
      {{"result", 1}, {"user_id", "20001"}, {"nick_name", "小雨"}, {"sex", 2}}));
  rating->setChatID("1");
  push(rating);
  look("rating");

  h.selectTab(4);
  tapOn(byText(" 金币：1888"));
  look("wallet");
  goBack();
  tapOn(byText("会员特权"));
  look("VIP page");
  goBack();
  tapOn(byText("收礼清单"));
  look("received gifts");
  goBack();

  h.selectTab(3);
  tapOn(byText("漂流瓶"));
  look("sea");
  tapOn(byImage("salvage"));
  if (h.alertShowing()) h.alert().click("确定");
  settle();
  look("caught bottle");
  goBack();
  tapOn(byImage("throw_out"));
  look("throwing a bottle");
  goBack();
  goBack();
  tapOn(byText("爱情公寓"));
  look("houses");
  selectRow(0, 0);
  look("house");
  goBack();
  goBack();

  h.selectTab(0);
  selectRow(0, 0);
  look("person");
  tapOn(byImage("gift_send"));
  look("person's gift picker");

  EXPECT_TRUE(unreadable.empty()) << "texts that do not read on our pictures:" << joined(unreadable);
  EXPECT_TRUE(overflowing.empty()) << "pictures larger than their buttons:" << joined(overflowing);
  std::vector<std::string> missing;
  for (const auto& name : foundation::Bundle::main().unknownImages()) {
    // A house of no style (the list's "buy" card) is named "(null)<level>" and shows nothing.
    if (!name.starts_with("(null)")) missing.push_back(name);
  }
  EXPECT_TRUE(missing.empty()) << "pictures the screens ask for and the bundle lacks:" << joined(missing);
  EXPECT_EQ(looked.size(), 20u) << "every screen of the tour was reached";
}

}  // namespace

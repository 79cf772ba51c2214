// The pictures drawn at build time as the screens show them: every picture a screen of README's
// tour asks for is in the bundle and fits where the screen puts it, and the texts the screens
// draw on our pictures stand out from them (3:1 at least); chat bubbles are rounded, bars fill
// their corners, the login form's fields have their lines, and the keyboard covers the bottom
// of the screen while the user types. Every label shows its whole text.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "app/account/login/LoginViewController.h"
#include "app/account/login/RegisterViewController.h"
#include "app/account/login/SettingPSWViewController.h"
#include "app/calls/EvaluationVC.h"
#include "app/chat/DeviceDBHelper.h"
#include "app/chat/screen/ChatViewController.h"
#include "app/shell/models/PersonInfoModel.h"
#include "platform/foundation/bundle.h"
#include "platform/testing/find.h"
#include "platform/testing/screen.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/render/render.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_field.h"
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

// What the key window shows at a point of the view.
class ScreenPicture {
 public:
  ScreenPicture() : bitmap_(ui::renderWindow(*ui::Application::shared().keyWindow())) {}
  ui::Color at(const ui::View& view, ui::Point point) const { return at(view.convertPointTo(point, nullptr)); }
  // A point of the screen.
  ui::Color at(ui::Point point) const {
    const double scale = ui::Screen::main().scale();
    return bitmap_.pixel(static_cast<int>(point.x * scale), static_cast<int>(point.y * scale));
  }

 private:
  ui::Bitmap bitmap_;
};

bool sameColour(ui::Color a, ui::Color b) {
  constexpr double kTolerance = 3 / 255.0;
  return std::abs(a.r - b.r) <= kTolerance && std::abs(a.g - b.g) <= kTolerance && std::abs(a.b - b.b) <= kTolerance;
}

// The colour at the middle of a view's picture, as its file holds it.
ui::Color middleOf(const ui::Image& image) {
  const auto pixels = image.pixels();
  return pixels ? pixels->pixel(pixels->width / 2, pixels->height / 2) : ui::Color::clear();
}

// Bubbles as a chat shows them: in the bubble's colour along the top edge, the corners rounded
// off (the list shows there).
std::vector<std::string> squareBubbles() {
  std::vector<std::string> square;
  const ScreenPicture screen;
  auto window = ui::Application::shared().keyWindow();
  for (const char* name : {"chat_sender_bg", "chat_receiver_bg"}) {
    for (const auto& view : testkit::findAllIn(*window, byImage(name))) {
      const auto image = std::dynamic_pointer_cast<ui::ImageView>(view)->image();
      const ui::Rect b = view->bounds();
      const ui::Color colour = middleOf(*image);
      // Along the top, above the text.
      if (!sameColour(screen.at(*view, {b.midX(), b.minY() + 1.5}), colour)) {
        square.push_back(std::string(name) + ": not drawn");
      }
      for (const ui::Point corner : {ui::Point{b.minX() + 0.5, b.maxY() - 0.5}, ui::Point{b.maxX() - 0.5, b.maxY() - 0.5}}) {
        if (sameColour(screen.at(*view, corner), colour)) square.push_back(std::string(name) + ": a square corner");
      }
    }
  }
  return square;
}

// A text of the demo user's chat with 小雨 in the chat store, hers or his.
void storeText(const std::string& text, bool received) {
  auto body = foundation::make<QVTextMessageBody>();
  body->initWithText(text);
  auto message = foundation::make<QVMessage>();
  message->initWithReceiver("20001", body);
  message->setFrom(received ? "20001" : "10001");
  message->setTimestamp(std::to_string(1456790000000 + (received ? 0 : 1000)));
  message->setMessageId(received ? "tour-received" : "tour-sent");
  message->setMessageState(received ? kQVMessageStateReceived : kQVMessageStateSent);
  const auto store = DeviceDBHelper::sharedInstance();
  if (store->userName() != "10001") store->openDataBasePath("10001");
  store->addNewMessage(message, "20001");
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
  storeText("下班了吗？", true);
  storeText("还没呢", false);
  auto chat = foundation::make<ChatViewController>();
  chat->initWithSessionId("20001", "", "小雨", 2);
  push(chat);
  look("chat");
  EXPECT_EQ(testkit::findAllIn(h.window(), byImage("chat_receiver_bg")).size(), 1u);
  EXPECT_EQ(testkit::findAllIn(h.window(), byImage("chat_sender_bg")).size(), 1u);
  const auto square = squareBubbles();
  EXPECT_TRUE(square.empty()) << joined(square);
  tapOn(byImage("gift"));
  look("chat's gift picker");
  closeGiftPicker();
  // Typing: the keyboard covers the bottom of the screen, where the list shows nowhere.
  const ui::Color listColour = ScreenPicture().at({2, 200});
  tapOn(byImage("short_message"));
  {
    const ScreenPicture typing;
    int list = 0;
    for (double y = 568 - ui::Screen::kKeyboardHeight; y < 568; y += 2) {
      for (double x = 0.5; x < 320; x += 8) list += sameColour(typing.at({x, y}), listColour);
    }
    EXPECT_EQ(list, 0) << "the list shows under the keyboard";
  }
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
  if (auto topUp = h.find(byText("充 值"))) {
    const ScreenPicture screen;
    const ui::Rect b = topUp->bounds();
    const ui::Color colour = screen.at(*topUp, {b.midX(), b.midY() - 12});
    for (const ui::Point corner : {ui::Point{b.minX() + 0.5, b.minY() + 0.5}, ui::Point{b.maxX() - 0.5, b.minY() + 0.5},
                                   ui::Point{b.minX() + 0.5, b.maxY() - 0.5}, ui::Point{b.maxX() - 0.5, b.maxY() - 0.5}}) {
      EXPECT_TRUE(sameColour(screen.at(*topUp, corner), colour)) << "the top-up bar fills its corners";
    }
  } else {
    ADD_FAILURE() << "no top-up button\n" << testkit::describeScreen();
  }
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

  push(foundation::make<RegisterViewController>());
  look("register form");
  goBack();

  push(foundation::make<LoginViewController>());
  look("login form");
  {
    const ScreenPicture screen;
    const auto fields = testkit::findAllIn(h.window(), testkit::byClass<ui::TextField>());
    EXPECT_EQ(fields.size(), 2u);
    for (const auto& field : fields) {
      const ui::Rect b = field->bounds();
      EXPECT_FALSE(sameColour(screen.at(*field, {b.midX(), b.maxY() - 0.5}), ui::Color::white()))
          << "a line under " << field->description();
    }
  }
  goBack();

  h.selectTab(0);
  selectRow(0, 0);
  look("person");
  tapOn(byImage("gift_send"));
  look("person's gift picker");

  EXPECT_TRUE(unreadable.empty()) << "texts that do not read on our pictures:" << joined(unreadable);
  EXPECT_TRUE(overflowing.empty()) << "pictures larger than their buttons:" << joined(overflowing);
  EXPECT_TRUE(cut.empty()) << "labels too small for their texts:" << joined(cut);
  std::vector<std::string> missing;
  for (const auto& name : foundation::Bundle::main().unknownImages()) {
    // A house of no style (the list's "buy" card) is named "(null)<level>" and shows nothing.
    if (!name.starts_with("(null)")) missing.push_back(name);
  }
  EXPECT_TRUE(missing.empty()) << "pictures the screens ask for and the bundle lacks:" << joined(missing);
  EXPECT_EQ(looked.size(), 22u) << "every screen of the tour was reached";
}

// The other screens a run reaches with taps, each from its tab's first screen (row N counts the
// rows through the sections, as a run's row:N does): their labels show their whole texts too.
TEST_F(Tour, TheOtherScreensARunReachesShowTheirTextsWhole) {
  struct Step {
    enum Kind { Tap, Row } kind;
    std::string what;
  };
  const struct {
    const char* name;
    std::size_t tab;
    std::vector<Step> steps;
    const char* screen;
  } paths[] = {
      {"friends", 0, {{Step::Tap, "contacts"}}, "FriendListVC"},
      {"a friend's page", 0, {{Step::Tap, "contacts"}, {Step::Row, "0"}}, "PersonDetailVC"},
      {"the guide on a page", 0, {{Step::Tap, "girl"}, {Step::Tap, "instructions"}}, "WebviewDetailsVC"},
      {"invitations", 3, {{Step::Tap, "homelove"}, {Step::Tap, "invite_pic"}}, "InvitationListVC"},
      {"my bottles", 3, {{Step::Tap, "drift_bottle"}, {Step::Tap, "bottle"}}, "MyDriftBottleListVC"},
      {"a bottle of mine",
       3,
       {{Step::Tap, "drift_bottle"}, {Step::Tap, "bottle"}, {Step::Row, "0"}},
       "DriftBottleDetailsVC"},
      {"shake", 3, {{Step::Tap, "shake_icon"}}, "ShakeVC"},
      {"feedback", 4, {{Step::Tap, "feedback"}}, "FeedbackViewController"},
      {"VIP purchases", 4, {{Step::Tap, "member"}, {Step::Tap, "购买记录"}}, "PurchaseRecordsVC"},
      {"own profile", 4, {{Step::Tap, "myinfo"}}, "SelfCenterVC"},
      {"a profile field", 4, {{Step::Tap, "myinfo"}, {Step::Row, "2"}}, "EditInfoVC"},
      {"coin store", 4, {{Step::Tap, " 金币：1888"}, {Step::Tap, "充 值"}}, "CoinStoreVC"},
      {"settings", 4, {{Step::Row, "4"}}, "MoreViewController"},
      {"blacklist", 4, {{Step::Row, "4"}, {Step::Row, "1"}}, "BlackListVC"},
      {"new password", 4, {{Step::Row, "4"}, {Step::Row, "2"}}, "ModifyPassWordViewController"},
      {"about", 4, {{Step::Row, "4"}, {Step::Row, "4"}}, "AboutUsViewController"},
  };
  launch();
  for (const auto& path : paths) {
    SCOPED_TRACE(path.name);
    h.selectTab(path.tab);
    settle();
    for (const Step& step : path.steps) {
      if (step.kind == Step::Row) {
        selectRowAcross(std::stoi(step.what));
        continue;
      }
      // As a run's tap:TEXT finds it.
      EXPECT_EQ(testkit::tapShown(step.what), "");
      settle();
    }
    const auto top = testkit::topController();
    EXPECT_EQ(top ? top->className() : "no screen", std::string_view(path.screen));
    look(path.name);
    if (auto shown = testkit::presentedController()) shown->dismissViewController(false);
    if (auto stack = testkit::topNavigation()) stack->popToRootViewController(false);
    settle();
  }
  push(foundation::make<SettingPSWViewController>());
  look("password reset form");
  EXPECT_TRUE(cut.empty()) << "labels too small for their texts:" << joined(cut);
  EXPECT_EQ(looked.size(), std::size(paths) + 1) << "every screen was reached";
}

}  // namespace

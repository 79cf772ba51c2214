/*
 * Checks how a pair list is parsed and how the random-call tab uses it, from the server's reply
 * through the paging rows to the slider that starts a call. A tab test calls start() first, which
 * builds the harness, the fake server and the screen, then answerList(), which answers the tab's
 * request for the list. Time moves through h->advance(), so flips, the handle's return and
 * transitions are checked at exact moments. Tests that loop over cases drop the harness at the end
 * of a round and call start() again.
 */
#include "app/calls/PhoneVC.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/account/AccountClasses.h"
#include "app/account/login/LoginViewController.h"
#include "app/calls/InCallMD.h"
#include "app/calls/OnPhoneCell.h"
#include "app/calls/PhoneListView.h"
#include "app/calls/SliderSelectView.h"
#include "calls_fixture.h"

namespace {

// `count` pairs "a0 & b0", "a1 & b1", ... as the server lists them.
foundation::Value pairList(int count) {
  // Ids run from 100 for the first user and from 200 for the second, so no number is shared
  // between the two sides of a short list.
  foundation::Value list = foundation::Value::array();
  for (int i = 0; i < count; ++i) {
    list.push_back({{"status", 1},
                    {"from_user_id", 100 + i},
                    {"from_user_nick_name", "a" + std::to_string(i)},
                    {"from_user_head_image", ""},
                    {"to_user_id", 200 + i},
                    {"to_user_nick_name", "b" + std::to_string(i)},
                    {"to_user_head_image", "http://img.example/b" + std::to_string(i) + ".png"}});
  }
  return list;
}

TEST(InCallMD, ReadsThePairsOfTheReply) {
  struct Case {
    foundation::Value reply;
    double result;
    std::vector<std::string> firsts;
  };
  // A bare pair object, used below both among entries that are no pairs and in the place of the
  // whole list.
  const foundation::Value one = pairList(1)[0];
  // Entries that are not objects are dropped, a lone object counts as a list of one, and a text or
  // null in place of the list gives no pairs. A null result, like a null reply, reads as 0, and
  // the model exists in every case.
  const std::vector<Case> cases = {
      {{{"result", 1}, {"chating_list", pairList(2)}}, 1, {"a0", "a1"}},
      {{{"result", 1}, {"chating_list", {one, "x", 3, nullptr}}}, 1, {"a0"}},
      {{{"result", 1}, {"chating_list", one}}, 1, {"a0"}},
      {{{"result", 1}, {"chating_list", "none"}}, 1, {}},
      {{{"result", nullptr}, {"chating_list", nullptr}}, 0, {}},
      {foundation::Value(), 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    auto model = InCallMD::modelObjectWithDictionary(c.reply);
    EXPECT_EQ(model->result(), c.result);
    std::vector<std::string> firsts;
    for (const auto& pair : model->chatingList()) firsts.push_back(pair->fromUserNickName());
    EXPECT_EQ(firsts, c.firsts);
  }
  // The way back must rebuild the list exactly as it came, including the empty head image.
  auto model = InCallMD::modelObjectWithDictionary({{"result", 1}, {"chating_list", pairList(1)}});
  const auto back = model->dictionaryRepresentation();
  EXPECT_EQ(foundation::get(back, "chating_list"), pairList(1));
}

// The random-call tab on a screen of the given height, the user logged in unless told.
class RandomTab : public ::testing::Test {
 protected:
  // The order matters: the server hangs on the harness's http, and the VoIP manager and the user's
  // state are in place before the tab is made. It may be called repeatedly in one test, replacing
  // the harness, server and screen.
  void start(double height = 568, bool loggedIn = true) {
    // The width stays at 320; the slider positions used in the tests below belong to that width.
    h = std::make_unique<testkit::Harness>(
        testkit::HarnessOptions{.bundleRoot = VELQO_APP_RESOURCES, .screenSize = {320, height}});
    shell::registerClasses();
    chat::registerClasses();
    account::registerClasses();
    calls::registerClasses();
    server = std::make_unique<demo::FakeAppServer>(h->http());
    CallsVoIP::install(voip);
    UserModel::sharedInstance()->setUserID("500");
    UserModel::SaveLogIN(loggedIn);
    tab = foundation::make<PhoneVC>();
    stack = h->showInNavigation(tab);
    h->runUntilIdle();
  }
  void answerList(const foundation::Value& reply) {
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on with an
    // unanswered list.
    auto& request = server->expect(kInCallListPath);
    ASSERT_TRUE(request);
    request.reply(reply);
    h->runUntilIdle();
  }
  // What the rows show: the first user of each row's pair.
  std::vector<std::string> shown() const {
    std::vector<std::string> names;
    for (const auto& row : tab->phoneList()->rows()) names.push_back(row->labelUser1()->text());
    return names;
  }
  // Drags the slider's handle by dx and lets go.
  void drag(double dx) {
    // Hands the points straight to the handle's first recognizer, so the path of a touch through
    // the window is not part of it.
    auto handle = tab->slider()->btnCenter();
    // The start lies in window coordinates, halfway across the handle and 10 points below its top;
    // the end differs in x alone.
    const ui::Point start = handle->convertPointTo({handle->bounds().width() / 2, 10}, nullptr);
    ASSERT_TRUE(handle->gestureRecognizers().front()->recognize(
        std::vector<ui::Point>{start, {start.x + dx, start.y}}));
    h->runUntilIdle();
  }
  // Lets a running push finish first. Null means that the top screen is not a call, which the
  // tests use to prove that none was started.
  std::shared_ptr<VoipCallController> callOnTop() {
    h->advance(ui::NavigationController::kTransitionDuration);
    return std::dynamic_pointer_cast<VoipCallController>(stack->topViewController());
  }

  std::unique_ptr<testkit::Harness> h;
  std::unique_ptr<demo::FakeAppServer> server;
  std::shared_ptr<FakeVoIPManager> voip = std::make_shared<FakeVoIPManager>();
  std::shared_ptr<PhoneVC> tab;
  std::shared_ptr<ui::NavigationController> stack;
};

// Seven pairs are sent for both heights, so the row count follows from the screen and not from the
// reply. Both list heights come to 70 points a row: 3 rows make 210, 5 rows make 350.
TEST_F(RandomTab, TheScreenSizeSetsRowsListHeightAndTick) {
  struct Case {
    double height;
    int rows;
    double listHeight;
    double tick;
  };
  for (const Case& c : {Case{480, 3, 210, 2.0}, Case{568, 5, 350, 3.0}}) {
    SCOPED_TRACE(c.height);
    start(c.height);
    answerList({{"result", 1}, {"chating_list", pairList(7)}});
    EXPECT_EQ(tab->labelTitle()->text(), "匿名随机电话");
    EXPECT_EQ(tab->phoneList()->rows().size(), static_cast<size_t>(c.rows));
    EXPECT_EQ(tab->phoneList()->frame().height(), c.listHeight);
    ASSERT_TRUE(tab->phoneList()->timer());
    EXPECT_EQ(tab->phoneList()->timer()->timeInterval(), c.tick);
    // Centred between the list and the bottom band.
    EXPECT_DOUBLE_EQ(tab->sliderContainer()->center().y,
                     tab->phoneList()->frame().maxY() + (c.height - tab->phoneList()->frame().maxY() - 50) / 2);
    // Destroys the old harness now; otherwise start() would build the new one while the old one
    // still lived, since an assignment frees the former object last.
    h.reset();
  }
}

// Pages start at pair 0, 3 and 6. Rows within a page wrap round the list, so the page from 6 shows
// pairs 6, 0 and 1. The next start, 9, lies past the seven pairs and goes back to 0, not on to
// pair 2.
TEST_F(RandomTab, SevenPairsInThreeRowsPageRoundTheList) {
  start(480);
  answerList({{"result", 1}, {"chating_list", pairList(7)}});
  ASSERT_EQ(tab->pairs().size(), 7u);
  EXPECT_EQ(shown(), (std::vector<std::string>{"a0", "a1", "a2"}));
  const auto& row = tab->phoneList()->rows().front();
  ASSERT_TRUE(row->layer().animationForKey(PhoneListView::kAnimationKey)) << "the first flip runs at once";
  // The flip that runs at once shows the first page again; the page changes with the tick at 2
  // seconds.
  h->advance(1.5);
  EXPECT_EQ(shown(), (std::vector<std::string>{"a0", "a1", "a2"}));
  // The checks fall at 2.5 and 3.5 seconds for the first page, then every 2 seconds: half a second
  // after a tick the first row has changed, one second later the whole page has.
  for (const auto& page : std::vector<std::vector<std::string>>{{"a3", "a4", "a5"}, {"a6", "a0", "a1"}, {"a0", "a1", "a2"}}) {
    h->advance(1.0);
    EXPECT_EQ(shown()[0], page[0]) << "the first row flips within the tick's first half second";
    h->advance(1.0);
    EXPECT_EQ(shown(), page);
  }
  // The row object taken at the start is still in use, and its second label has followed the same
  // pair back to the beginning.
  EXPECT_EQ(row->labelUser2()->text(), "b0");
}

// With fewer pairs than rows the index wraps: two pairs in three rows give 0, 1 and 0 again. A
// refused request and an empty list leave three rows with empty text.
TEST_F(RandomTab, FewOrNoPairsNeverReadPastTheList) {
  struct Case {
    foundation::Value reply;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {{{"result", 0}, {"msg", "忙"}}, {"", "", ""}},
      {{{"result", 1}, {"chating_list", pairList(0)}}, {"", "", ""}},
      {{{"result", 1}, {"chating_list", pairList(1)}}, {"a0", "a0", "a0"}},
      {{{"result", 1}, {"chating_list", pairList(2)}}, {"a0", "a1", "a0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    start(480);
    answerList(c.reply);
    // Four ticks of 2 seconds at this height, enough for the paging to pass the end of these short
    // lists several times.
    for (int tick = 0; tick < 4; ++tick) {
      h->advance(2.0);
      EXPECT_EQ(shown().size(), 3u);
    }
    EXPECT_EQ(shown(), c.shown);
    EXPECT_FALSE(h->overlays().everShowed("忙")) << "the list is asked for quietly";
    h.reset();
  }
}

// The cases close in on the limit from both sides: 118.5 points start a call and 117.5 do not.
// With the handle resting at 132.5 that is a left edge of 251 against 250 to the right, and 14
// against 15 to the left.
TEST_F(RandomTab, TheHandleChoosesASideOnlyNearIt) {
  // The handle rests at 132.5; the woman's button ends at 60, the man's begins at 255.
  struct Case {
    double dx;
    int64_t sex;  // 0: no call
  };
  for (const Case& c : {Case{200, 1}, Case{118.5, 1}, Case{117.5, 0}, Case{30, 0}, Case{-200, 2}, Case{-118.5, 2},
                        Case{-117.5, 0}}) {
    SCOPED_TRACE(c.dx);
    start();
    answerList({{"result", 1}, {"chating_list", pairList(3)}});
    auto slider = tab->slider();
    drag(c.dx);
    // Right is the man, sex 1, and left the woman, sex 2. For 0 the woman's button is picked too,
    // but it is not looked at then.
    const auto side = c.sex == 1 ? slider->btnMan() : slider->btnWoman();
    if (c.sex != 0) {
      EXPECT_EQ(side->transform(), ui::AffineTransform::scale(1.45, 1.45)) << "the side pulses";
    }
    // Stops a hundredth of a second before the handle is back, so that a call pushed too early
    // would be seen.
    h->advance(SliderSelectView::kReturnDuration - 0.01);
    EXPECT_EQ(stack->viewControllers().size(), 1u) << "no call before the handle is back";
    h->advance(0.01);
    h->runUntilIdle();
    EXPECT_EQ(slider->btnCenter()->frame().minX(), 132.5);
    auto call = callOnTop();
    if (c.sex == 0) {
      EXPECT_FALSE(call);
    } else {
      ASSERT_TRUE(call);
      EXPECT_TRUE(call->isRandom());
      EXPECT_EQ(call->callSex(), c.sex);
      EXPECT_TRUE(call->hidesBottomBarWhenPushed());
      // The pulse has to be undone by now, or the button would stay enlarged under the pushed
      // call.
      EXPECT_EQ(side->transform(), ui::AffineTransform::identity());
    }
    h.reset();
  }
}

// Goes through the harness's drag on the view instead of calling the recognizer, so it also shows
// that a finger on the handle reaches it.
TEST_F(RandomTab, AFingerDraggingTheHandleStartsARandomCall) {
  start();
  answerList({{"result", 1}, {"chating_list", pairList(3)}});
  ASSERT_TRUE(h->drag(tab->slider()->btnCenter(), {-200, 0}));
  h->advance(SliderSelectView::kReturnDuration);
  h->runUntilIdle();
  auto call = callOnTop();
  ASSERT_TRUE(call);
  EXPECT_TRUE(call->isRandom());
  EXPECT_EQ(call->callSex(), 2);
}

// The side is chosen before the login: the login screen is presented in a navigation controller of
// its own, the tab's stack stays at one screen, and the call follows once the login succeeds.
TEST_F(RandomTab, ALoggedOutUserLogsInFirst) {
  start(568, false);
  answerList({{"result", 1}, {"chating_list", pairList(3)}});
  drag(200);
  h->advance(SliderSelectView::kReturnDuration);
  h->advance(ui::NavigationController::kTransitionDuration);
  h->runUntilIdle();
  auto presented = std::dynamic_pointer_cast<ui::NavigationController>(h->presented());
  ASSERT_TRUE(presented);
  EXPECT_STREQ(presented->viewControllers().front()->className(), "LoginViewController");
  EXPECT_EQ(stack->viewControllers().size(), 1u);

  // Success resumes the waiting call with the side chosen earlier, the man's, without a second
  // drag.
  LoginViewController::answerLoginCheck(true);
  h->runUntilIdle();
  auto call = callOnTop();
  ASSERT_TRUE(call);
  EXPECT_EQ(call->callSex(), 1);
}

}  // namespace

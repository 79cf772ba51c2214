/*
 * Checks the evaluation screen that follows a call: what it shows, what it sends and which screen
 * it returns to. Tests describe the stack below it as a string of roles, and open builds that
 * stack and puts the evaluation on top. Requests are answered by hand through the fake server, and
 * the clock is advanced explicitly, so the delay before leaving and the transitions can be checked
 * step by step.
 */
#include "app/calls/EvaluationVC.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shell/models/PersonInfoModel.h"
#include "platform/foundation/class_registry.h"
#include "calls_fixture.h"

namespace {

// An evaluation screen on top of a stack given by its screens' roles: 'c' a chat screen, 'o'
// any other screen. The call screen itself is one of the 'o's below the evaluation.
class Evaluation : public CallScreens {
 protected:
  // Position i in the string becomes screens[i], counted from the bottom; the evaluation itself is
  // not added, so expected targets can be given as indices.
  std::shared_ptr<EvaluationVC> open(const std::string& roles) {
    for (char role : roles) {
      std::shared_ptr<ui::ViewController> screen;
      if (role == 'c') {
        screen = foundation::make<calls_test::ChatViewController>();
      } else {
        screen = foundation::make<BaseViewController>();
      }
      screens.push_back(screen);
      // The first screen creates the stack as its root; later ones are pushed without animation.
      if (!stack) {
        stack = h.showInNavigation(screen);
      } else {
        stack->pushViewController(screen, false);
      }
    }
    auto person = foundation::make<PersonInfoModel>();
    person->setNickName("Bobby");
    person->setHeadImage("");
    auto evaluation = foundation::ClassRegistry::create<EvaluationVC>("EvaluationVC");
    evaluation->setPersonMD(person);
    evaluation->setChatID("chat-9");
    stack->pushViewController(evaluation, true);
    h.advance(ui::NavigationController::kTransitionDuration);
    h.runUntilIdle();
    return evaluation;
  }
  // The screen on top once every transition is over.
  std::shared_ptr<ui::ViewController> settledTop() {
    h.advance(ui::NavigationController::kTransitionDuration);
    h.runUntilIdle();
    return stack->topViewController();
  }

  std::vector<std::shared_ptr<ui::ViewController>> screens;
};

TEST_F(Evaluation, ShowsThePartnerAndBothAnswers) {
  auto evaluation = open("oo");
  EXPECT_EQ(evaluation->labelTitle()->text(), "通话评价");
  EXPECT_EQ(evaluation->labelName()->text(), "Bobby");
  EXPECT_TRUE(h.exists(testkit::byText("喜欢")));
  EXPECT_TRUE(h.exists(testkit::byText("不喜欢")));
}

struct BackCase {
  const char* stack;  // below the evaluation screen
  size_t target;      // index of the screen it returns to
};

TEST_F(Evaluation, LeavingWithoutAnAnswerSendsNothingAndGoesBackTheSameWay) {
  // With a chat screen in the stack the lowest one is the target: "occoo" returns to index 1, not
  // 2. Without one, the call screen directly below is skipped as well, so "ooo" returns to index 1
  // and "oooo" to index 2.
  for (const BackCase& c : {BackCase{"coo", 0}, BackCase{"occoo", 1}, BackCase{"ooo", 1}, BackCase{"oooo", 2}}) {
    SCOPED_TRACE(c.stack);
    screens.clear();
    // Without the reset, open would push onto the previous case's stack, and the indices into
    // screens would no longer match it.
    stack.reset();
    open(c.stack);
    ASSERT_TRUE(h.tap(h.find(testkit::byImage("X"))));
    EXPECT_EQ(settledTop(), screens[c.target]);
  }
  EXPECT_TRUE(server.sent(EvaluationVC::kEvaluatePath).empty());
}

TEST_F(Evaluation, ALikedAnswerIsSentAndGoesBackToTheChatScreenAfterTheToast) {
  auto evaluation = open("coo");
  // The dislike goes first because it gets refused, which leaves the same screen open for the like
  // that succeeds.
  for (auto [button, eval] : {std::pair{evaluation->btnDislike(), "2"}, std::pair{evaluation->btnLike(), "1"}}) {
    ASSERT_TRUE(h.tap(button));
    auto& request = server.expect(EvaluationVC::kEvaluatePath);
    ASSERT_TRUE(request);
    EXPECT_EQ(request.param("chat_id"), "chat-9");
    EXPECT_EQ(request.param("eval"), eval);
    if (std::string(eval) == "2") {
      // A refusal leaves the screen open for another answer.
      request.reply({{"result", 0}, {"msg", "评价失败"}});
      h.runUntilIdle();
      h.advance(1);
      EXPECT_EQ(stack->topViewController(), evaluation);
      continue;
    }
    request.reply({{"result", 1}});
    h.runUntilIdle();
    EXPECT_TRUE(h.overlays().showing("评价成功"));
    // Stopping 0.1 short of the delay proves that the screen waits; the next 0.1 completes the
    // delay, and settledTop then sits out the transition.
    h.advance(EvaluationVC::kLeaveDelay - 0.1);
    EXPECT_EQ(stack->topViewController(), evaluation) << "still waiting";
    h.advance(0.1);
    h.runUntilIdle();
    EXPECT_EQ(settledTop(), screens[0]);
  }
}

}  // namespace

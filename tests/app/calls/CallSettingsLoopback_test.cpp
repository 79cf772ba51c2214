/*
 * Runs three call screens against the loopback server and checks what the server's handlers hold
 * afterwards. One test goes through the random-call tab, the price settings and the evaluation in
 * turn on a single navigation stack, so each step starts from the state the previous one left.
 * Every user action is followed by settle before the handlers are read, because the request has to
 * reach the server first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/calls/EvaluationVC.h"
#include "app/calls/OnPhoneCell.h"
#include "app/calls/PhoneListView.h"
#include "app/calls/PhoneVC.h"
#include "app/calls/PrivilegeVC.h"
#include "app/shell/models/PersonInfoModel.h"
#include "app/shell/models/UserModel.h"
#include "demo/appserver/calls/CallSettingsHandlers.h"
#include "tests/app/shell/app_server_fixture.h"

namespace {

// The random-call tab, the price settings and the evaluation over real HTTP.
class CallSettingsOverLoopback : public LoopbackStackScreens {
 protected:
  void SetUp() override {
    LoopbackStackScreens::SetUp();
    if (HasFatalFailure()) return;
    handlers = demo::CallSettingsHandlers::install(*loopback);
    UserModel::sharedInstance()->setUserID("500");
    UserModel::SaveLogIN(true);
  }
  void push(std::shared_ptr<ui::ViewController> screen) {
    stack->pushViewController(std::move(screen), false);
    settle();
  }

  std::shared_ptr<demo::CallSettingsHandlers> handlers;
};

TEST_F(CallSettingsOverLoopback, TheServerGetsThePriceTheSwitchAndTheAnswerAndListsThePairs) {
  // The pairs are stored before the tab opens, as its list is filled from the server while it
  // loads.
  handlers->setPairs({{{"from_user_nick_name", "Ann"}, {"to_user_nick_name", "Bob"}}});
  auto tab = open(foundation::make<PhoneVC>());
  ASSERT_EQ(tab->pairs().size(), 1u);
  EXPECT_EQ(tab->phoneList()->rows().front()->labelUser2()->text(), "Bob");

  UserModel::sharedInstance()->setCharmLevel(2.9);
  auto prices = foundation::make<PrivilegeVC>();
  push(prices);
  h.select(prices->tableView(), {2, 0});
  settle();
  EXPECT_EQ(handlers->price(), "10");
  prices->switchHarass()->simulateFlip();
  settle();
  EXPECT_EQ(handlers->harass(), "1");
  h.advance(1);  // the toast goes

  auto evaluation = foundation::make<EvaluationVC>();
  evaluation->setPersonMD(foundation::make<PersonInfoModel>());
  evaluation->setChatID("31");
  push(evaluation);
  ASSERT_TRUE(h.tap(evaluation->btnDislike()));
  settle();
  // Each entry joins the chat id and the answer, so a dislike in chat 31 is recorded as "31 2".
  EXPECT_EQ(handlers->evaluations(), (std::vector<std::string>{"31 2"}));
}

}  // namespace

/*
 * Drives the topic picker against a loopback server that serves a small catalogue of three
 * categories. Tests open the screen through the fixture's push, which answers its loading
 * requests, and then act on catalogue buttons, chosen topics or the right bar button. The checks
 * follow a choice from the comma-separated interest string into the list of chosen topics, the two
 * scroll views, and finally the saved hobby and the posted notifications. A catalogue or scripted
 * reply has to be in place before the request that it answers.
 */
#include "app/account/profile/TopicInterestVC.h"

#include <gtest/gtest.h>

#include "app/account/login/LoginViewController.h"
#include "platform/ui/bar_button_item.h"
#include "tests/app/account/profile_fixture.h"

namespace {

using demo::ServerReply;
using foundation::Value;

class TopicPicker : public ProfileScreens {
 protected:
  void SetUp() override {
    ProfileScreens::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the next line could use a null profiles.
    if (HasFatalFailure()) return;
    // 游泳 sits in two categories, to test one topic on two pages, and the last category has ten
    // topics, one more than may be chosen.
    profiles->setTopicCatalogue(Value::array({{{"name", "运动"}, {"value", "篮球,足球,游泳"}},
                                              {{"name", "娱乐"}, {"value", "电影,音乐,游泳"}},
                                              {{"name", "单字"}, {"value", "甲,乙,丙,丁,戊,己,庚,辛,壬,癸"}}}));
  }

  // Both properties are set before the push, because the push loads the screen and the interest
  // string decides what starts out chosen.
  std::shared_ptr<TopicInterestVC> open(const std::string& interest, bool isUpdate = false) {
    auto picker = foundation::make<TopicInterestVC>();
    picker->setStrInterest(interest);
    picker->setIsUpdate(isUpdate);
    return push(picker);
  }

  // The catalogue buttons with that title, on every page.
  std::vector<std::shared_ptr<ui::Button>> catalogue(TopicInterestVC& picker, const std::string& title) {
    std::vector<std::shared_ptr<ui::Button>> found;
    for (const auto& subview : picker.scroViewDown()->subviews()) {
      auto button = std::dynamic_pointer_cast<ui::Button>(subview);
      if (button && button->title() == title) found.push_back(button);
    }
    return found;
  }

  // The first match is clicked, so a topic listed in two categories is chosen through its earlier
  // page. The assertion ends only this helper, not the calling test.
  void choose(TopicInterestVC& picker, const std::string& title) {
    auto buttons = catalogue(picker, title);
    ASSERT_FALSE(buttons.empty()) << title;
    picker.buttonBottomClicked(*buttons.front());
  }

  void complete(TopicInterestVC& picker) {
    h.tap(picker.navigationItem().rightBarButtonItem()->customView());
    settle();
  }
};

TEST_F(TopicPicker, TheCatalogueComesInPagesWithTheChosenAbove) {
  // Splitting gives 电影, a blank, 跳伞 and an empty tail, of which two entries remain.
  auto picker = open("电影, ,跳伞,");
  EXPECT_EQ(picker->arrSelect(), (std::vector<std::string>{"电影", "跳伞"}))
      << "empty and blank entries dropped; a topic outside the catalogue kept";
  ASSERT_TRUE(picker->selectView());
  EXPECT_EQ(picker->selectView()->button(1)->title(), "娱乐");

  // Page 1 starts one screen width to the right; "篮球" is 32 + 18 wide.
  auto basketball = catalogue(*picker, "篮球");
  ASSERT_EQ(basketball.size(), 1u);
  EXPECT_EQ(basketball[0]->frame(), (ui::Rect{20, 20, 50, 37}));
  EXPECT_EQ(basketball[0]->tag(), 0);
  // The second button starts at 20 + 50 + 10 = 80: left margin, width of the first button, gap.
  EXPECT_EQ(catalogue(*picker, "足球")[0]->frame(), (ui::Rect{80, 20, 50, 37}));
  EXPECT_EQ(catalogue(*picker, "电影")[0]->frame().origin.x, 320 + 20);
  // Tags are 100 times the page plus the index on it, so the second topic of page 1 has 101.
  EXPECT_EQ(catalogue(*picker, "音乐")[0]->tag(), 101);
  EXPECT_EQ(picker->scroViewDown()->contentSize().width, 3 * 320);
  EXPECT_TRUE(catalogue(*picker, "电影")[0]->isSelected());
  EXPECT_FALSE(catalogue(*picker, "篮球")[0]->isSelected());

  // A topic in two categories is selected on both pages.
  choose(*picker, "游泳");
  for (const auto& swim : catalogue(*picker, "游泳")) EXPECT_TRUE(swim->isSelected());
  const auto& chosen = picker->scroViewUp()->subviews();
  ASSERT_EQ(chosen.size(), 3u);
  // Chosen topics are tagged from 200 up, which keeps them apart from the tags of these three
  // pages; the third one gets 202.
  EXPECT_EQ(chosen[2]->tag(), 202);
  EXPECT_EQ(chosen[0]->frame(), (ui::Rect{20, 20, 72, 37})) << "32 + 40 wide";
  EXPECT_EQ(chosen[1]->frame().origin.x, 20 + 82);
  EXPECT_EQ(picker->scroViewUp()->frame().height(), 175);
  // The category bar sits directly under the upper area, so it has to move whenever that area
  // changes height.
  EXPECT_EQ(picker->selectView()->frame().origin.y, picker->scroViewUp()->frame().maxY());

  // Removing from above unselects below.
  h.tap(chosen[0]);
  EXPECT_EQ(picker->arrSelect(), (std::vector<std::string>{"跳伞", "游泳"}));
  EXPECT_FALSE(catalogue(*picker, "电影")[0]->isSelected());
}

TEST_F(TopicPicker, NineTopicsAtMost) {
  auto picker = open("");
  for (const char* topic : {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬"}) choose(*picker, topic);
  EXPECT_EQ(picker->arrSelect().size(), 9u);
  EXPECT_FALSE(h.alertShowing());
  choose(*picker, "癸");
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().view().message(), kTopicLimitText);
  choose(*picker, "甲");  // also an already chosen one, and not twice
  EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(picker->arrSelect().size(), 9u);
  h.alert().click("我知道了");
  // Nine chosen topics of 50 wide wrap: four to a line of 280.
  EXPECT_EQ(picker->scroViewUp()->subviews()[4]->frame().origin.y, 20 + 49);
  // Here the sum is 20 + 98 + 55 = 173, so the minimum height of 175 still wins.
  EXPECT_EQ(picker->scroViewUp()->frame().height(), std::max(175.0, 20 + 2 * 49 + 55.0));
}

TEST_F(TopicPicker, CompletingSavesTheHobby) {
  auto picker = open("电影");
  choose(*picker, "篮球");
  // Dropping what opening and choosing posted leaves only the notifications of completing to be
  // counted.
  h.notifications().clear();
  complete(*picker);
  const auto sent = updates();
  ASSERT_EQ(sent.size(), 1u);
  for (const auto& key : profileKeys()) EXPECT_TRUE(sent[0].contains(key)) << key;
  EXPECT_EQ(sent[0]["hobby"], "电影,篮球");
  // The personality text was never touched here; it comes from the logged-in user, which shows
  // that an update carries the unchanged fields along.
  EXPECT_EQ(sent[0]["user_type_text"], "开朗");
  EXPECT_EQ(posted(kNotificationGetUserInfo).size(), 1u);
  EXPECT_EQ(posted(kNotificationGetUserFlags), (std::vector<Value>{{{"hobby", "电影,篮球"}}}));
  h.advance(TopicInterestVC::kCloseDelay + 0.5);
  EXPECT_EQ(h.top(), below);
}

TEST_F(TopicPicker, FromTheFormItReportsOnly) {
  // With the update flag set, completing posts the hobby and closes the screen but sends no
  // profile update.
  auto picker = open("电影", true);
  picker->buttonRemoveClicked(*std::dynamic_pointer_cast<ui::Button>(picker->scroViewUp()->subviews()[0]));
  h.notifications().clear();
  complete(*picker);
  EXPECT_TRUE(updates().empty());
  EXPECT_EQ(posted(kNotificationGetUserFlags), (std::vector<Value>{{{"hobby", ""}}})) << "nothing chosen: \"\"";
  h.advance(TopicInterestVC::kCloseDelay + 0.5);
  EXPECT_EQ(h.top(), below);
}

TEST_F(TopicPicker, ARefusedSaveStays) {
  auto picker = open("电影");
  // The refusal is scripted after opening, so it waits for the save request that completing sends.
  profiles->scriptNext(kUpdateInfoPath, ServerReply::json({{"result", 0}, {"msg", "保存失败"}}));
  h.notifications().clear();
  complete(*picker);
  EXPECT_TRUE(h.overlays().showing("保存失败"));
  EXPECT_TRUE(posted(kNotificationGetUserFlags).empty());
  h.advance(1);
  EXPECT_EQ(h.top(), picker);
}

TEST_F(TopicPicker, TheBarAndThePagesKeepInStep) {
  auto picker = open("");
  h.tap(picker->selectView()->button(2));
  EXPECT_EQ(picker->scroViewDown()->contentOffset().x, 640);
  // Setting the offset stands in for the swipe, and the delegate call by hand reports its end; 320
  // / 320 selects button 1.
  picker->scroViewDown()->setContentOffset({320, 0});
  picker->didEndDecelerating(*picker->scroViewDown());
  EXPECT_TRUE(picker->selectView()->button(1)->isSelected());
  EXPECT_FALSE(picker->selectView()->button(2)->isSelected());
}

TEST_F(TopicPicker, NoCatalogueNoTopics) {
  // This has to be scripted before opening, since the push already requests the catalogue.
  profiles->scriptNext(kTopicCataloguePath, ServerReply::json({{"result", 0}, {"msg", "失败"}}));
  auto picker = open("电影");
  EXPECT_FALSE(picker->selectView());
  EXPECT_TRUE(picker->scroViewUp()->subviews().empty()) << "the chosen topics are not shown either";
}

}  // namespace

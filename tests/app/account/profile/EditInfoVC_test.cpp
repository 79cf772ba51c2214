/*
 * Tests the editor that changes a single text: the nickname in a one-line field, the signature in
 * a larger text view, or the name of a house. The title, or a house model, set before the push
 * decides which of these is shown, which checks apply and which request a save makes. Profile
 * fields are sent with the whole profile, a house name in a request of its own. Lengths are
 * weighted, a Chinese character counting two, so the tests work right at those borders. A
 * successful save leaves the screen after a delay, a refused one stays.
 */
#include "app/account/profile/EditInfoVC.h"

#include <gtest/gtest.h>

#include "app/account/login/LoginViewController.h"
#include "app/account/settings/MoreViewController.h"
#include "app/shell/models/HouseDetailMD.h"
#include "platform/ui/bar_button_item.h"
#include "tests/app/account/profile_fixture.h"

namespace {

using demo::ServerReply;
using foundation::Value;

// Repeats whole strings, so a Chinese character, which is several bytes long, is never split.
std::string repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

class OneFieldEditor : public ProfileScreens {
 protected:
  std::shared_ptr<EditInfoVC> open(const std::string& title, const std::string& value) {
    auto editor = foundation::make<EditInfoVC>();
    editor->setStrTitle(title);
    editor->setStrValue(value);
    return push(editor);
  }

  std::shared_ptr<EditInfoVC> openHouse(const std::string& name) {
    auto editor = foundation::make<EditInfoVC>();
    auto house = foundation::make<HouseDetailMD>();
    house->setHouseID("42");
    // An empty name leaves the model's field unset, which makes the editor offer its default name.
    if (!name.empty()) house->setHouseName(name);
    editor->setHouseMD(house);
    return push(editor);
  }

  void save(EditInfoVC& editor) {
    // The save button is the custom view inside the bar item, so the tap has to go to that view.
    h.tap(editor.navigationItem().rightBarButtonItem()->customView());
    settle();
  }
};

TEST_F(OneFieldEditor, ANicknameSaveSendsTheWholeProfile) {
  auto editor = open(kNicknameTitle, "小红");
  EXPECT_FALSE(editor->fieldContainer()->isHidden());
  EXPECT_TRUE(editor->textContainer()->isHidden());
  EXPECT_EQ(editor->textfield()->text(), "小红");
  EXPECT_EQ(editor->textfield()->placeholder(), "请输入昵称");
  editor->textfield()->setText(" " + repeat("红", 12) + "\n");  // weight 24 once trimmed
  h.notifications().clear();
  save(*editor);
  const auto sent = updates();
  ASSERT_EQ(sent.size(), 1u);
  // The request carries the full set of profile keys, not just the edited one; the signature below
  // shows that the others keep their stored values.
  for (const auto& key : profileKeys()) EXPECT_TRUE(sent[0].contains(key)) << key;
  EXPECT_EQ(sent[0]["nick_name"], repeat("红", 12));
  EXPECT_EQ(sent[0]["signature"], "你好");
  EXPECT_EQ(UserModel::sharedInstance()->nicename(), repeat("红", 12));
  EXPECT_TRUE(h.overlays().showing("编辑成功"));
  EXPECT_EQ(posted(kNotificationGetUserInfo).size(), 1u);
  h.advance(EditInfoVC::kBackDelay + 0.5);
  EXPECT_EQ(h.top(), below);
}

TEST_F(OneFieldEditor, TheChecksOfTheProfileFields) {
  // Thirteen characters weigh 26 and exceed 24, and two blanks are empty once trimmed.
  struct Case {
    const char* title;
    std::string text;
    const char* toast;  // nullptr: saved
  } cases[] = {
      {kNicknameTitle, repeat("红", 13), "昵称过长，限制24个字符以内"},
      {kNicknameTitle, "  ", "请输入昵称"},
      {kNicknameTitle, "小红😀", nullptr},  // emoji go through in a nickname
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto editor = open(c.title, "");
    // The server's record grows over the cases, so each one compares with the count from before
    // its own save.
    const auto before = updates().size();
    editor->textfield()->setText(c.text);
    save(*editor);
    if (c.toast) {
      EXPECT_TRUE(h.overlays().showing(c.toast));
      EXPECT_EQ(updates().size(), before);
    } else {
      EXPECT_EQ(updates().size(), before + 1);
    }
    h.advance(1);
    // Returns to the first screen whether or not the save has already closed the editor, so the
    // next case starts from the same stack.
    stack->popToRootViewController(false);
    h.runUntilIdle();
  }
}

TEST_F(OneFieldEditor, TheSignatureCountsWeightedAndStopsAt400) {
  auto editor = open(kSignatureTitle, "别的值");
  EXPECT_TRUE(editor->fieldContainer()->isHidden());
  EXPECT_FALSE(editor->textContainer()->isHidden());
  EXPECT_EQ(editor->textView()->text(), "你好") << "always the stored signature";
  EXPECT_TRUE(editor->labelPlaceHolder()->isHidden());
  // The counter shows half the weight: two characters weigh 4 and read as 2, and 200 characters
  // reach the limit of 400.
  EXPECT_EQ(editor->labelLimit()->text(), "2/200");

  editor->textView()->setText("");
  h.type(editor->textView(), repeat("字", 200));
  EXPECT_EQ(editor->labelLimit()->text(), "200/200");
  // The result is the amount of text accepted, zero once the limit is reached.
  EXPECT_EQ(h.type(editor->textView(), "字"), 0u) << "the 201st is refused";
  EXPECT_FALSE(editor->textView()->simulateTyping("ab")) << "a paste over 400 is refused whole";
  EXPECT_TRUE(editor->textView()->simulateDeleteBackward());
  EXPECT_EQ(editor->labelLimit()->text(), "199/200");

  // A text already over the limit is cut back at the next change: to 200 characters after
  // Chinese input, to 400 after other input.
  editor->textView()->setInputLanguageForTest(kChineseInputLanguage);
  // Setting the text directly gets past the typing limit. The deletion leaves 202 characters, and
  // that change triggers the cut to 200.
  editor->textView()->setText(repeat("字", 203));
  editor->textView()->simulateDeleteBackward();
  EXPECT_EQ(editor->textView()->text(), repeat("字", 200));
  EXPECT_EQ(editor->labelLimit()->text(), "200/200") << "counted before the cut";
  editor->textView()->setInputLanguageForTest("en-US");
  // Latin letters weigh one, so the 402 left after the deletion are cut to 400.
  editor->textView()->setText(repeat("a", 403));
  editor->textView()->simulateDeleteBackward();
  EXPECT_EQ(editor->textView()->text(), repeat("a", 400));

  editor->textView()->setText("");
  // Typing a letter and deleting it empties the view through a user's change rather than through
  // setText.
  h.type(editor->textView(), "x");
  editor->textView()->simulateDeleteBackward();
  EXPECT_FALSE(editor->labelPlaceHolder()->isHidden()) << "the placeholder while empty";

  h.type(editor->textView(), "新的签名");
  save(*editor);
  const auto sent = updates();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["signature"], "新的签名");
  EXPECT_EQ(sent[0]["nick_name"], "小红");
}

TEST_F(OneFieldEditor, AHouseNameHasTwelveUnitsAndNoEmoji) {
  auto editor = openHouse("");
  EXPECT_EQ(editor->textfield()->text(), "爱情公寓");
  EXPECT_EQ(editor->textfield()->placeholder(), "请输入公寓名称");
  // Seven characters weigh 14 against a limit of 12. Emoji are refused here although a nickname
  // accepts them, and white space alone counts as no name.
  struct Case {
    std::string name;
    const char* toast;
  } cases[] = {
      {repeat("家", 7), "昵称过长，限制12字符之内"},
      {"我的家😀", "昵称含有表情符号，请重新输入"},
      {" \n ", "请设置公寓名称"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    editor->textfield()->setText(c.name);
    save(*editor);
    EXPECT_TRUE(h.overlays().showing(c.toast));
    h.advance(1);
  }
  // The three refusals happen before a request is made.
  EXPECT_TRUE(received(kHouseNamePath).empty());

  // Six characters weigh exactly 12, the largest name that passes.
  editor->textfield()->setText(repeat("家", 6));
  h.notifications().clear();
  save(*editor);
  const auto sent = received(kHouseNamePath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].param("name"), repeat("家", 6));
  EXPECT_EQ(sent[0].param("house_id"), "42");
  EXPECT_TRUE(updates().empty());
  EXPECT_TRUE(h.overlays().showing("设置成功"));
  EXPECT_EQ(posted(kNotificationRefreshHouseDetail).size(), 1u);
  h.advance(EditInfoVC::kBackDelay + 0.5);
  EXPECT_EQ(h.top(), below);
}

TEST_F(OneFieldEditor, BackGoesStraightToTheSettings) {
  auto settings = foundation::make<MoreViewController>();
  stack->pushViewController(settings, false);
  // A plain screen between the settings and the editor; going back has to skip it rather than stop
  // there.
  stack->pushViewController(foundation::make<BaseViewController>(), false);
  auto editor = open(kNicknameTitle, "小红");
  editor->btnLeftClicked();
  h.advance(1);
  EXPECT_EQ(h.top(), settings);
}

TEST_F(OneFieldEditor, ARefusedSaveStaysForAnotherTry) {
  auto editor = open(kNicknameTitle, "小红");
  // The refusal is scripted for one request, so the second save gets the normal answer. Both are
  // recorded, hence two updates.
  profiles->scriptNext(kUpdateInfoPath, ServerReply::json({{"result", 5}, {"msg", "昵称已被占用"}}));
  save(*editor);
  EXPECT_TRUE(h.overlays().showing("昵称已被占用"));
  h.advance(1);
  EXPECT_EQ(h.top(), editor);
  save(*editor);
  EXPECT_EQ(updates().size(), 2u);
}

}  // namespace

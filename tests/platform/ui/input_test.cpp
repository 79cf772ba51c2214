#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/date_formatter.h"
#include "platform/testing/harness.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/label.h"
#include "platform/ui/nib.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace {

using foundation::make;

struct DigitsOnly : ui::TextFieldDelegate {
  std::vector<std::string> events;
  bool shouldChangeCharacters(ui::TextField& field, foundation::text::Range range, const std::string& text) override {
    events.push_back("change " + std::to_string(range.location) + "+" + std::to_string(range.length) + " " + text);
    if (text.empty()) return true;  // deleting
    return field.text().size() < 11 && text.find_first_not_of("0123456789") == std::string::npos;
  }
  void didBeginEditing(ui::TextField&) override { events.push_back("began"); }
  void didEndEditing(ui::TextField&) override { events.push_back("ended"); }
  bool shouldReturn(ui::TextField& field) override {
    field.resignFirstResponder();
    return true;
  }
};

TEST(TextField, TypingAsksTheDelegatePerCharacterAndPostsTheChange) {
  testkit::Harness h;
  auto delegate = std::make_shared<DigitsOnly>();
  auto field = make<ui::TextField>(ui::Rect{0, 100, 320, 40});
  field->setPlaceholder("手机号");
  field->setDelegate(delegate);
  int edits = 0;
  field->addAction([&](ui::Control&) { ++edits; }, ui::ControlEvent::EditingChanged);
  h.window().addSubview(field);

  EXPECT_EQ(h.find(testkit::byText("手机号")), field) << "an empty field is found by its placeholder";
  EXPECT_EQ(h.type(field, "138a00138000"), 11u) << "the letter is refused";
  EXPECT_EQ(field->text(), "13800138000");
  EXPECT_EQ(edits, 11);
  EXPECT_EQ(h.notifications().count(ui::notify::kTextFieldTextDidChange), 11u);
  EXPECT_EQ(delegate->events[0], "began");
  EXPECT_EQ(delegate->events[1], "change 0+0 1");
  EXPECT_EQ(h.type(field, "9"), 0u) << "the delegate's limit";
  EXPECT_TRUE(field->simulateDeleteBackward());
  EXPECT_EQ(delegate->events.back(), "change 10+1 ");
  EXPECT_TRUE(h.pressReturn(field));
  EXPECT_EQ(delegate->events.back(), "ended");
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_EQ(h.notifications().count(ui::notify::kKeyboardWillShow), 1u) << "once, when editing began";
  EXPECT_EQ(h.notifications().count(ui::notify::kKeyboardWillHide), 1u);
}

TEST(TextField, ComposedTextStaysMarkedUntilCommitted) {
  testkit::Harness h;
  auto delegate = std::make_shared<DigitsOnly>();
  auto field = make<ui::TextField>(ui::Rect{0, 100, 320, 40});
  field->setDelegate(delegate);
  field->setInputLanguageForTest("zh-Hans");
  EXPECT_EQ(field->inputLanguage(), "zh-Hans");

  EXPECT_FALSE(field->simulateMarkedTyping("ni")) << "the delegate refuses composed text like typed text";
  EXPECT_FALSE(field->hasMarkedText());
  EXPECT_TRUE(field->simulateMarkedTyping("12"));
  EXPECT_TRUE(field->hasMarkedText());
  const auto changes = h.notifications().count(ui::notify::kTextFieldTextDidChange);
  field->simulateCommitMarked();
  EXPECT_FALSE(field->hasMarkedText());
  EXPECT_EQ(h.notifications().count(ui::notify::kTextFieldTextDidChange), changes + 1);
  field->simulateCommitMarked();
  EXPECT_EQ(h.notifications().count(ui::notify::kTextFieldTextDidChange), changes + 1) << "nothing to commit";
}

TEST(TextField, TheCaretStandsAfterTheTextShownAndStaysInsideTheField) {
  struct Case {
    const char* name;
    std::string text;
    bool secure;
    double x;
  };
  // 17-pt font: a Latin letter or a dot advances 8.5, an ideograph 17; a line is 21 high.
  const Case cases[] = {
      {"empty", "", false, 0},
      {"letters", "abc", false, 25.5},
      {"ideographs", "你好", false, 34},
      {"secure ideographs show a dot each", "你好", true, 17},
      {"wider than the field", std::string(40, 'a'), false, 98},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto field = make<ui::TextField>(ui::Rect{10, 100, 100, 40});
    field->setText(c.text);
    field->setSecureTextEntry(c.secure);
    EXPECT_EQ(field->caretRect(), (ui::Rect{c.x, 9.5, 2, 21}));
  }
}

TEST(DatePicker, ReportsUserSelectionsOnlyAndKeepsToItsLimits) {
  testkit::Harness h;
  std::vector<std::string> picked;
  auto picker = make<ui::DatePicker>(ui::Rect{0, 50, 320, 200}, 0,
                                     [&](const std::string& y, const std::string& mo, const std::string& d,
                                         const std::string& hr, const std::string& mi, const std::string& weekday) {
                                       picked.push_back(y + "-" + mo + "-" + d + " " + hr + ":" + mi + " " + weekday);
                                     });
  const foundation::DateFormatter format("yyyyMMddHHmm");
  picker->setMinimumDate(format.date("191501010000"));
  picker->setMaximumDate(foundation::Date::now());
  picker->scrollToDate(*format.date("199001010000"), false);
  EXPECT_TRUE(picked.empty()) << "scrolling by the program is silent";
  EXPECT_EQ(picker->date(), *format.date("199001010000"));

  picker->simulateSelection(*format.date("199505070930"));
  picker->simulateSelection(*format.date("203001010000"));
  EXPECT_EQ(picked, (std::vector<std::string>{"1995-05-07 09:30 星期日", "2016-03-01 10:00 星期二"}));
}

struct Owner : ui::ViewController {
  std::shared_ptr<ui::Label> titleOutlet;
};

TEST(Nib, LoadingConnectsOutletsThenAwakens) {
  testkit::Harness h;
  struct Awake : ui::View {
    bool* flag = nullptr;
    void awakeFromNib() override { *flag = true; }
  };
  bool awoke = false;
  ui::Nib::registerLayout("OwnerView", [&awoke] {
    auto root = make<Awake>();
    root->flag = &awoke;
    auto title = make<ui::Label>();
    title->setText("标题");
    root->addSubview(title);
    ui::NibContents contents;
    contents.objects = {root};
    contents.connect = [root, title](foundation::Object* owner) {
      if (auto* screen = dynamic_cast<Owner*>(owner)) {
        screen->titleOutlet = title;
        screen->setView(root);
      }
    };
    return contents;
  });
  auto owner = make<Owner>();
  owner->setNibName("OwnerView");
  h.show(owner);
  EXPECT_TRUE(awoke);
  ASSERT_TRUE(owner->titleOutlet);
  EXPECT_EQ(owner->titleOutlet->text(), "标题");
  EXPECT_EQ(owner->view()->frame(), h.window().bounds());
  EXPECT_TRUE(ui::Nib::load("Unknown").empty());
}

}  // namespace

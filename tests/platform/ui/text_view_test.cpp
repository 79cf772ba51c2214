#include "platform/ui/text_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/ui/text_field.h"
#include "platform/testing/harness.h"
#include "platform/ui/window.h"

namespace {

using foundation::make;

struct ShortText : ui::TextViewDelegate {
  std::vector<std::string> events;
  bool shouldChangeText(ui::TextView& view, foundation::text::Range range, const std::string& text) override {
    events.push_back("change " + std::to_string(range.location) + " " + text);
    return text.empty() || foundation::text::utf16Length(view.text()) + foundation::text::utf16Length(text) <= 4;
  }
  void didChange(ui::TextView& view) override { events.push_back("changed " + view.text()); }
  void didBeginEditing(ui::TextView&) override { events.push_back("began"); }
  void didEndEditing(ui::TextView&) override { events.push_back("ended"); }
};

TEST(TextView, EditsAskTheDelegateAndTellOfTheChange) {
  testkit::Harness h;
  auto delegate = std::make_shared<ShortText>();
  auto view = make<ui::TextView>(ui::Rect{0, 100, 320, 100});
  view->setDelegate(delegate);
  h.window().addSubview(view);
  int notices = 0;
  auto observation = foundation::NotificationCenter::defaultCenter().observe(
      ui::notify::kTextViewTextDidChange, [&](const foundation::Notification&) { ++notices; });

  EXPECT_EQ(h.type(view, "你好ab"), 4u);
  EXPECT_TRUE(view->isEditing());
  EXPECT_FALSE(view->simulateTyping("c")) << "refused";
  EXPECT_FALSE(view->simulateTyping("cd"));
  EXPECT_TRUE(view->simulateDeleteBackward());
  EXPECT_EQ(view->text(), "你好a");
  EXPECT_EQ(notices, 5);
  view->setText("silent");
  EXPECT_EQ(notices, 5) << "setText tells nobody";

  view->setText("");
  view->setInputLanguageForTest("zh-Hans");
  EXPECT_TRUE(view->simulateMarkedTyping("ni"));
  EXPECT_TRUE(view->hasMarkedText());
  view->simulateCommitMarked();
  EXPECT_FALSE(view->hasMarkedText());
  EXPECT_EQ(delegate->events.back(), "changed ni");
  view->resignFirstResponder();
  EXPECT_EQ(delegate->events.front(), "began");
  EXPECT_EQ(delegate->events.back(), "ended");
}

// Bytes that are not UTF-8 never make a field's text: typed, pasted or set, each such byte
// becomes U+FFFD, and the delegate is asked about that text.
TEST(TextInput, EveryFieldKeepsValidTextWhateverBytesCome) {
  testkit::Harness h;
  constexpr const char* kBad = "a\xff\xfe\xe4\xb8";
  constexpr const char* kShown = "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";
  auto delegate = std::make_shared<ShortText>();
  auto view = make<ui::TextView>(ui::Rect{0, 100, 320, 100});
  auto field = make<ui::TextField>(ui::Rect{0, 220, 320, 40});
  view->setDelegate(delegate);
  h.window().addSubview(view);
  h.window().addSubview(field);

  ASSERT_TRUE(view->becomeFirstResponder());
  EXPECT_TRUE(view->simulateTyping("\xff"));
  EXPECT_EQ(delegate->events[1], "change 0 \xEF\xBF\xBD");
  h.type(view, "\xfe");
  EXPECT_EQ(view->text(), "\xEF\xBF\xBD\xEF\xBF\xBD");
  h.type(field, kBad);
  EXPECT_EQ(field->text(), kShown);
  view->setText(kBad);
  EXPECT_EQ(view->text(), kShown);
  field->setText(kBad);
  EXPECT_EQ(field->text(), kShown);
}

}  // namespace

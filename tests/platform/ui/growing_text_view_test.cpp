#include "platform/ui/growing_text_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/harness.h"
#include "platform/ui/window.h"

namespace {

using foundation::make;

// Makes room as a chat's input bar does, and refuses the line feed (a send).
struct BarOwner : ui::GrowingTextViewDelegate {
  std::vector<std::string> events;
  void willChangeHeight(ui::GrowingTextView& view, double height) override {
    events.push_back("height " + std::to_string(static_cast<int>(view.frame().height())) + " to " +
                     std::to_string(static_cast<int>(height)));
  }
  bool shouldChangeText(ui::GrowingTextView&, foundation::text::Range, const std::string& text) override {
    return text != "\n";
  }
  void didBeginEditing(ui::GrowingTextView&) override { events.push_back("began"); }
};

// 16-point text, 200 wide inside insets of 5: twelve ideographs a line, a line 20 high.
struct Input {
  std::shared_ptr<ui::GrowingTextView> view;
  std::shared_ptr<BarOwner> owner = std::make_shared<BarOwner>();

  explicit Input(testkit::Harness& h) {
    view = make<ui::GrowingTextView>(ui::Rect{10, 300, 202, 36});
    view->setContentInset({3, 5, 3, 5});
    view->setFont(ui::Font::system(16));
    view->setMaxNumberOfLines(4);
    view->setDelegate(owner);
    h.window().addSubview(view);
    h.runUntilIdle();
  }
};

std::string ideographs(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "好";
  return text;
}

TEST(GrowingTextView, GrowsALineAtATimeUpToItsMaximumThenScrolls) {
  testkit::Harness h;
  Input input(h);
  EXPECT_EQ(input.view->frame().height(), 36) << "a text view's one line";
  EXPECT_EQ(input.view->internalTextView()->frame(), (ui::Rect{5, 3, 192, 30})) << "inside the content inset";

  const struct {
    int characters;
    double height;
    double scrolled;
  } cases[] = {{12, 36, 0}, {13, 56, 0}, {48, 96, 0}, {60, 96, 26}, {1, 36, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.characters);
    input.view->setText(ideographs(c.characters));
    EXPECT_EQ(input.view->frame().height(), c.height);
    EXPECT_EQ(input.view->frame().y(), 300) << "the owner moves it";
    EXPECT_EQ(input.view->internalTextView()->frame().height(), c.height - 6);
    EXPECT_EQ(input.view->internalTextView()->contentOffset().y, c.scrolled) << "past four lines the last shows";
  }
  EXPECT_EQ(input.owner->events,
            (std::vector<std::string>{"height 36 to 56", "height 56 to 96", "height 96 to 36"}))
      << "told before each change, with the height it had";
}

TEST(GrowingTextView, TypingGoesThroughItsOwner) {
  testkit::Harness h;
  Input input(h);
  ASSERT_TRUE(input.view->becomeFirstResponder());
  EXPECT_TRUE(input.view->isFirstResponder());
  EXPECT_EQ(h.type(input.view->internalTextView(), ideographs(13)), 13u);
  EXPECT_EQ(input.view->frame().height(), 56) << "typed text fits the height as set text does";
  EXPECT_FALSE(input.view->internalTextView()->simulateTyping("\n")) << "the owner refused";
  EXPECT_EQ(input.view->text(), ideographs(13));
  EXPECT_EQ(input.owner->events, (std::vector<std::string>{"began", "height 36 to 56"}));
}

}  // namespace

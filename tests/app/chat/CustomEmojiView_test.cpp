/*
 * Checks the emoji keyboard's layout, the events its keys send and the link between its pages and
 * page dots. The tests find keys by walking the view tree, then compare frames or send control
 * events as a touch would. A harness has to exist before the shared keyboard is taken, because the
 * layout follows the screen width.
 */
#include "app/chat/CustomEmojiView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/foundation/bundle.h"
#include "platform/testing/harness.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/page_control.h"

namespace {

// Records every event in one list, so a single comparison checks both what came and in which
// order; -1 marks the delete key and -2 the send key.
class EmojiHost : public CustomEmojiViewDelegate {
 public:
  void emojiBtnInput(int id) override { taps.push_back(id); }
  void backspaceText() override { taps.push_back(-1); }
  void emojiSendBtn(ui::Button& /*sendButton*/) override { taps.push_back(-2); }
  std::vector<int> taps;
};

struct EmojiKeys {
  std::vector<std::shared_ptr<ui::Button>> emoji;
  std::vector<std::shared_ptr<ui::Button>> deletes;
};

// Keeps the subview order, which lets the tests use an index as the emoji's id. A delete key is
// known only by its image's name, so callers register that image before taking the keyboard.
EmojiKeys keysOf(CustomEmojiView& keyboard) {
  EmojiKeys keys;
  for (const auto& view : keyboard.pageScroll().subviews()) {
    auto button = std::dynamic_pointer_cast<ui::Button>(view);
    if (!button) continue;
    if (button->image() && button->image()->name() == "emoji_delete") {
      keys.deletes.push_back(button);
    } else {
      keys.emoji.push_back(button);
    }
  }
  return keys;
}

std::shared_ptr<ui::Button> sendKeyOf(CustomEmojiView& keyboard) {
  for (const auto& view : keyboard.subviews()) {
    auto button = std::dynamic_pointer_cast<ui::Button>(view);
    if (button && button->title() == "发送") return button;
  }
  return nullptr;
}

class EmojiKeyboard : public ::testing::TestWithParam<double> {
 protected:
  testkit::Harness h{testkit::HarnessOptions{{}, {GetParam(), GetParam() == 320 ? 568.0 : 667.0}}};
};

TEST_P(EmojiKeyboard, KeysSitInSevenColumnsAndFourRows) {
  foundation::Bundle::main().registerImage("emoji_delete", 40, 30);
  auto keyboard = CustomEmojiView::shardInstance();
  const double width = GetParam();
  EXPECT_EQ(keyboard->frame(), (ui::Rect{{0, 0}, {width, 216}}));
  EXPECT_EQ(keyboard->pageScroll().contentSize(), (ui::Size{7 * width, 216}));
  const auto keys = keysOf(*keyboard);
  // Each page has 7 x 4 = 28 places, the last for the delete key, leaving 27 emoji; six full pages
  // and nine more make 171.
  ASSERT_EQ(keys.emoji.size(), 171u);
  ASSERT_EQ(keys.deletes.size(), 7u);

  // The columns fit a step of (width - 30) / 7 from 15, fractions dropped: at 320 the sixth is 15
  // + 5 x 290 / 7 = 222.
  const std::vector<double> columns = width == 320 ? std::vector<double>{15, 56, 97, 139, 180, 222, 263}
                                                   : std::vector<double>{15, 64, 113, 162, 212, 261, 310};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(keys.emoji[k]->frame(), (ui::Rect{{columns[k], 15}, {40, 30}})) << k;
  for (int j = 0; j < 4; ++j) EXPECT_EQ(keys.emoji[7 * j]->frame().y(), 15 + 40 * j);
  EXPECT_EQ(keys.emoji[26]->frame().origin, (ui::Point{columns[5], 135})) << "the last place is the delete key's";
  EXPECT_EQ(keys.deletes[0]->frame(), (ui::Rect{{width - 60, 137}, {40, 30}}));

  // The seventh page: ids 162 to 170, seven in the first row and two in the second.
  std::vector<int> lastPage;
  for (const auto& key : keys.emoji) {
    // Pages lie side by side in the scroll view, so the seventh starts at six widths.
    if (key->frame().x() >= 6 * width) lastPage.push_back(key->tag());
  }
  EXPECT_EQ(lastPage, (std::vector<int>{162, 163, 164, 165, 166, 167, 168, 169, 170}));
  // Id 170 is the ninth on its page: index 8 is row 1, column 1, hence y = 15 + 40.
  EXPECT_EQ(keys.emoji[170]->frame().origin, (ui::Point{6 * width + columns[1], 55}));
  EXPECT_EQ(keys.deletes[6]->frame().x(), 6 * width + width - 60);

  if (width == 320) {
    EXPECT_EQ(keyboard->pageCtrl().frame().origin, (ui::Point{50, 176}));
    EXPECT_EQ(sendKeyOf(*keyboard)->frame().origin, (ui::Point{240, 176}));
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, EmojiKeyboard, ::testing::Values(320.0, 375.0));

TEST(EmojiKeyboardUse, KeysReachTheDelegateOnlyWhenThereIsOne) {
  testkit::Harness h;
  foundation::Bundle::main().registerImage("emoji_delete", 40, 30);
  auto keyboard = CustomEmojiView::shardInstance();
  EXPECT_EQ(CustomEmojiView::shardInstance(), keyboard);
  const auto keys = keysOf(*keyboard);
  auto send = sendKeyOf(*keyboard);
  ASSERT_TRUE(send);
  const auto pressAll = [&] {
    keys.emoji[42]->sendActions(ui::ControlEvent::TouchUpInside);
    keys.deletes[1]->sendActions(ui::ControlEvent::TouchUpInside);
    send->sendActions(ui::ControlEvent::TouchUpInside);
  };
  pressAll();  // no host: nothing happens

  auto host = std::make_shared<EmojiHost>();
  keyboard->setDelegate(host);
  pressAll();
  // Just three entries: the presses made before the delegate was set were dropped, not kept for
  // it.
  EXPECT_EQ(host->taps, (std::vector<int>{42, -1, -2}));
}

TEST(EmojiKeyboardUse, PagesAndDotsFollowEachOther) {
  testkit::Harness h;
  auto keyboard = CustomEmojiView::shardInstance();
  auto& scroll = keyboard->pageScroll();
  scroll.setContentOffset({2 * 320, 0});
  // Called by hand to stand for the end of a swipe; offset 640 over a width of 320 is page 2.
  keyboard->didEndDecelerating(scroll);
  EXPECT_EQ(keyboard->pageCtrl().currentPage(), 2);

  keyboard->pageCtrl().setCurrentPage(4);
  keyboard->pageCtrl().sendActions(ui::ControlEvent::ValueChanged);
  // Gives the scroll time to finish before its offset is read.
  h.advance(0.5);
  EXPECT_EQ(scroll.contentOffset().x, 4 * 320);
}

}  // namespace

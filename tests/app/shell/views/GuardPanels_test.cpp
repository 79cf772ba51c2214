/*
 * Checks the guard and angel features from decoded data up to the panels on the window. Gift and
 * guard models are built from dictionaries, text rules turn a model and the viewer's id into
 * captions, and the panels show those captions and pass taps on to callbacks. The wording depends
 * on whether the viewer is the owner, the guard or someone else, so the builders take the ids as
 * arguments. Panel tests need the logged-in fixture and must advance the clock by the animation
 * time before a closed panel leaves the window. The angel row and the grid panel are checked for
 * layout.
 */
#include <gtest/gtest.h>

#include "app/shell/views/cells/AngleCell.h"
#include "app/shell/models/GiftMD.h"
#include "app/shell/screens/BaseViewController.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/models/GuardMD.h"
#include "app/shell/views/GuardPanelTexts.h"
#include "app/shell/views/RedMarkup.h"
#include "app/shell/views/ShowGuardView.h"
#include "app/shell/views/ShowPersonView.h"
#include "platform/testing/harness.h"
#include "platform/ui/nib.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "tests/app/shell/economy_fixture.h"

namespace {

// The logged-in user of EconomyScreens::logIn.
constexpr const char* kMe = "500";

TEST(GuardModels, ItemsDecodeFromAnArrayOrOneObjectAndSenderIdsReadAsText) {
  const auto mixed = GuardMD::modelObjectWithDictionary(
      {{"result", 1},
       {"items", foundation::Value::array({{{"sender_id", 500}, {"nick_name", "甲"}, {"watch_type", 1}},
                                           7,
                                           "x",
                                           {{"sender_id", "42"}, {"nick_name", "乙"}}})}});
  // The bare number and the bare string are skipped, leaving the two objects in their order.
  ASSERT_EQ(mixed->items().size(), 2u);
  // The id arrived as a number and is read as text, so it can be compared with the viewer's id
  // directly.
  EXPECT_EQ(mixed->items()[0]->senderId(), kMe);
  EXPECT_EQ(mixed->items()[1]->senderNickName(), "乙");
  EXPECT_EQ(mixed->userID(), "") << "only the reader sets it";

  // A lone object in place of the array counts as a list of one, while any text in its place, as
  // below, gives an empty list.
  const auto single = GuardMD::modelObjectWithDictionary({{"items", {{"sender_id", "9"}}}});
  EXPECT_EQ(single->items().size(), 1u);
  EXPECT_TRUE(GuardMD::modelObjectWithDictionary({{"items", "none"}})->items().empty());

  const auto shown = mixed->dictionaryRepresentation();
  EXPECT_FALSE(shown.contains("userID"));
  // The id goes back out as text although it came in as a number; the watch type stays a number.
  EXPECT_EQ(shown["items"][0]["sender_id"], "500");
  EXPECT_EQ(mixed->items()[0]->dictionaryRepresentation()["watch_type"], 1);
}

TEST(GuardModels, WatchTypeGivesTheRingAndTheGiftName) {
  struct Case {
    double watchType;
    const char* ring;
    const char* kind;
  };
  // The ring alone does not tell the kinds apart: 2 and 0 share the silver ring, but 2 is a
  // monthly guard and 0 a lifetime one.
  for (const Case c : {Case{2, "silverbg", "月守护"}, Case{1, "goldbg", "月守护"}, Case{0, "silverbg", "终身守护"}}) {
    SCOPED_TRACE(c.watchType);
    const auto item = GuardItems::modelObjectWithDictionary({{"watch_type", c.watchType}});
    EXPECT_STREQ(item->ringImageName(), c.ring);
    EXPECT_STREQ(item->guardKindText(), c.kind);
  }
}

TEST(RedMarkupText, TagsAreDroppedAndTheirPartIsRed) {
  const std::string marked = "已收到TA的礼物总值[<red>520金币</red>]";
  EXPECT_EQ(red_markup::plain(marked), "已收到TA的礼物总值[520金币]");
  const auto text = red_markup::attributed(marked);
  EXPECT_EQ(text.text(), "已收到TA的礼物总值[520金币]");
  // Attribute positions count UTF-16 units, not the bytes of the string. The prefix is 11 units
  // but 27 bytes in UTF-8, so size() would point far past the amount. Red covers units 11 to 15,
  // and the closing bracket at 16 is plain again.
  const size_t redAt = foundation::text::utf16Length("已收到TA的礼物总值[");
  EXPECT_FALSE(text.attributesAt(redAt - 1).color);
  EXPECT_EQ(text.attributesAt(redAt).color, ui::Color::red());
  EXPECT_EQ(text.attributesAt(redAt + 4).color, ui::Color::red()) << "金币 is red too";
  EXPECT_FALSE(text.attributesAt(redAt + 5).color);
}

// Builds a gift model the way a reader would: the gifts and the total are decoded, then the ids
// and the guard's name are set on top. Passing 0 gifts gives an empty item list.
std::shared_ptr<GiftMD> guardGifts(int gifts, double total, const std::string& owner, const std::string& guard) {
  foundation::Value items = foundation::Value::array();
  for (int i = 0; i < gifts; ++i) items.push_back({{"gift_name", "玫瑰"}, {"gift_count", 1}});
  auto model = GiftMD::modelObjectWithDictionary({{"result", 1}, {"total_fee", total}, {"items", items}});
  model->setUserID(owner);
  model->setGuardID(guard);
  model->setGuardNickName("小王");
  return model;
}

TEST(GuardPanelRules, TheGuardPanelSpeaksToOwnerGuardAndThirdParty) {
  struct Case {
    const char* who;
    int gifts;
    std::string owner, guard;
    std::string pill, plain, shown, upper, lower;
    bool ownerOnly;
  };
  // The viewer is kMe in every row; the role changes by placing that id as owner, as guard, or in
  // neither place. Rows without a guard use the id "0" and no gifts.
  const Case cases[] = {
      {"owner", 3, kMe, "77", "守护者:小王", "已收到TA的礼物总值[520金币]", "已收到TA的礼物总值[<red>520金币</red>]", "",
       "知道了", true},
      {"guard", 3, "88", kMe, "守护者:小王", "已赠送TA的礼物总值[520金币]", "已赠送TA的礼物总值[<red>520金币</red>]",
       "继续守护", "默默离开", false},
      {"third party", 3, "88", "77", "守护者:小王", "赠送[520金币]以上的礼物就能把TA挤走",
       "赠送[<red>520金币</red>]以上的礼物就能把TA挤走", "挤走TA，成为守护", "比不过，默默离开", false},
      {"no guard", 0, "88", "0", "还没有守护者", "赠送礼物\n成为TA的守护", "", "守护TA", "默默离开", false},
      {"owner without gifts", 0, kMe, "0", "还没有守护者", "尚未收到礼物，快去与帅哥美女聊天吧", "", "", "知道了", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    // The total of 520.9 appears as 520 in the captions: the fraction is cut off, where rounding
    // would give 521.
    const auto texts = GuardPanelTexts::forGuard(*guardGifts(c.gifts, 520.9, c.owner, c.guard), kMe);
    EXPECT_EQ(texts.pill, c.pill);
    EXPECT_EQ(texts.plainDetail, c.plain);
    // Rows without an amount have no marked text, only the plain one.
    EXPECT_EQ(texts.shownDetail, c.shown);
    EXPECT_EQ(texts.upper, c.upper);
    EXPECT_EQ(texts.middle, "");
    EXPECT_EQ(texts.lower, c.lower);
    EXPECT_EQ(texts.owner, c.ownerOnly);
  }
}

// Builds a list of lifetime angels. Ids start at 600, so none of them is the viewer 500, and a
// test that wants the viewer as an angel must supply that item itself.
std::shared_ptr<GuardMD> angelList(int count, const std::string& owner) {
  foundation::Value items = foundation::Value::array();
  for (int i = 0; i < count; ++i) items.push_back({{"sender_id", 600 + i}, {"nick_name", "天使"}, {"watch_type", 0}});
  auto model = GuardMD::modelObjectWithDictionary({{"result", 1}, {"items", items}});
  model->setUserID(owner);
  return model;
}

TEST(GuardPanelRules, TheAngelPanelSpeaksToOwnerAngelAndThirdParty) {
  auto mine = angelList(3, kMe);
  auto theirs = angelList(3, "88");
  // This item is not in the list it is shown with, whose ids are 600 to 602. The angel wording
  // therefore follows from the shown item, not from a search of the list.
  auto meAsAngel = GuardItems::modelObjectWithDictionary({{"sender_id", 500}, {"nick_name", "我"}, {"watch_type", 0}});
  struct Case {
    const char* who;
    std::shared_ptr<GuardMD> list;
    std::shared_ptr<GuardItems> shown;
    std::string pill, plain, marked, upper, middle, lower;
  };
  const Case cases[] = {
      {"owner", mine, mine->items()[0], "守护天使:天使", "您真的太棒了，您有3个守护哦",
       "您真的太棒了，您有 <red>3</red> 个守护哦", "", "", "知道了"},
      {"angel", theirs, meAsAngel, "守护天使:我", "赠送终身守护或者月守护\n即可成为TA的守护", "已赠送TA <red>终身守护</red> ",
       "继续守护", "送礼物,哄TA开心", "默默离开"},
      {"third party", theirs, theirs->items()[1], "守护天使:天使", "赠送终身守护或者月守护\n即可成为TA的守护",
       "赠送 <red>终身守护</red> 或 <red>月守护</red>\n即可成为TA的守护", "做TA的守护天使", "送礼物,哄TA开心", "默默离开"},
      {"before the list", nullptr, nullptr, "还没有守护天使", "赠送终身守护或者月守护\n即可成为TA的守护", "",
       "做TA的守护天使", "送礼物,哄TA开心", "默默离开"},
      {"owner without angels", angelList(0, kMe), nullptr, "还没有守护天使", "暂无守护天使，快去与帅哥美女聊天吧", "", "",
       "", "知道了"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    // Both pointers may be null, as in the row before the list has loaded, and the captions are
    // still complete. The owner without angels passes a real but empty list.
    const auto texts = GuardPanelTexts::forAngel(c.list.get(), c.shown.get(), kMe);
    EXPECT_EQ(texts.pill, c.pill);
    EXPECT_EQ(texts.plainDetail, c.plain);
    // Unlike the guard panel, the marked text is not simply the plain one with tags. The owner's
    // has extra spaces around the number, and the angel's is a different sentence.
    EXPECT_EQ(texts.shownDetail, c.marked);
    EXPECT_EQ(texts.upper, c.upper);
    EXPECT_EQ(texts.middle, c.middle);
    EXPECT_EQ(texts.lower, c.lower);
  }
}

class GuardPanels : public EconomyScreens {
 protected:
  void SetUp() override {
    EconomyScreens::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it must be checked
    // here before going on to log in and open a screen.
    if (HasFatalFailure()) return;
    logIn();
    open(foundation::make<BaseViewController>());
  }

  // Finds a panel by its tag, whichever test created it, and gives null once it is gone. The grid
  // panel test relies on this lookup too.
  std::shared_ptr<ui::View> onWindow() { return h.window().viewWithTag(ShowGuardView::kPanelTag); }
};

TEST_F(GuardPanels, OnTheOwnPageOnlyKnownShowsAndTheBadgeOnlyCloses) {
  // Both callbacks raise the same counter, so a final 0 shows that neither ran.
  int opened = 0;
  auto panel = ShowGuardView::ShowGuardPersonViewWithModel(
      guardGifts(2, 520.9, kMe, "77"), [&] { ++opened; }, [&] { ++opened; });
  ASSERT_TRUE(panel);
  // An empty caption means that the button is not created at all, so these are null rather than
  // hidden.
  EXPECT_FALSE(panel->btnUp());
  EXPECT_FALSE(panel->btnMid());
  EXPECT_EQ(panel->btnLow()->currentTitle(), "知道了");
  EXPECT_EQ(panel->btnLow()->frame().x(), 30);
  EXPECT_EQ(panel->btnLow()->frame().width(), 200);
  EXPECT_EQ(panel->labelDetail()->text(), "已收到TA的礼物总值[520金币]");
  ASSERT_TRUE(panel->labelDetail()->attributedText());
  panel->btnGuardClicked();
  // The panel stays on the window until its closing animation ends.
  h.advance(ShowGuardView::kAnimationDuration);
  EXPECT_FALSE(onWindow());
  EXPECT_EQ(opened, 0);
}

TEST_F(GuardPanels, TheGuardsUpperButtonOpensTheGiftsAndTheBadgeTheGuardsPage) {
  int gifts = 0;
  int person = 0;
  auto panel = ShowGuardView::ShowGuardPersonViewWithModel(
      guardGifts(2, 1314, "88", kMe), [&] { ++gifts; }, [&] { ++person; });
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->btnUp()->currentTitle(), "继续守护");
  EXPECT_EQ(panel->btnLow()->currentTitle(), "默默离开");
  // The panel is cut to its content: the lowest button plus a margin of 20.
  EXPECT_EQ(panel->panel()->frame().height(), panel->btnLow()->frame().maxY() + 20);
  panel->btnUpClicked();
  EXPECT_EQ(gifts, 1);
  h.advance(ShowGuardView::kAnimationDuration);
  EXPECT_FALSE(onWindow());

  // Now neither id is the viewer's, and the badge leads to the guard's page. On the owner's own
  // page the same tap merely closes the panel.
  panel = ShowGuardView::ShowGuardPersonViewWithModel(
      guardGifts(2, 1314, "88", "77"), [&] { ++gifts; }, [&] { ++person; });
  panel->btnGuardClicked();
  EXPECT_EQ(person, 1);
}

TEST_F(GuardPanels, TheAngelPanelHandsBackTheGiftPage) {
  std::vector<int> pages;
  auto list = angelList(2, "88");
  for (const bool upper : {true, false}) {
    auto panel = ShowGuardView::ShowGuardAngleViewWithModel(list, list->items()[0],
                                                            [&](int page) { pages.push_back(page); });
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->btnMid());
    EXPECT_EQ(panel->btnMid()->frame().y(), panel->btnUp()->frame().maxY() + 15);
    // The two buttons share one callback and differ in the page number they pass: 1 for the upper,
    // 0 for the middle.
    upper ? panel->btnUpClicked() : panel->btnMidClicked();
    h.advance(ShowGuardView::kAnimationDuration);
  }
  EXPECT_EQ(pages, (std::vector<int>{1, 0}));
}

TEST_F(GuardPanels, ANewPanelOrAToastReplacesTheOpenOne) {
  // No list, no shown angel and an empty callback are enough to open the panel, as long as no
  // button that would call back is tapped.
  auto first = ShowGuardView::ShowGuardAngleViewWithModel(nullptr, nullptr, {});
  auto second = ShowGuardView::ShowGuardAngleViewWithModel(nullptr, nullptr, {});
  // The old panel is gone without advancing the clock, so replacing skips the closing animation.
  EXPECT_FALSE(first->superview());
  EXPECT_EQ(onWindow(), second);
  EXPECT_EQ(second->labelPill()->text(), "还没有守护天使");
  AppGeneral::showMessage("好", 0.3);
  EXPECT_FALSE(onWindow());
}

// The app's own pictures, so that the rings can be told apart.
class GuardAngelRow : public ::testing::Test {
 protected:
  // The layout must be registered before the test loads it by name.
  void SetUp() override { AngleCell::registerLayout(); }

  testkit::Harness h{{.bundleRoot = VELQO_APP_RESOURCES}};
};

TEST_F(GuardAngelRow, BadgesShowUpToFiveAndMoreFromSix) {
  struct Case {
    int angels;
    int shownBadges;
    bool more;
  };
  for (const Case c : {Case{7, 5, true}, Case{6, 5, true}, Case{5, 5, false}, Case{2, 2, false}}) {
    SCOPED_TRACE(c.angels);
    auto list = angelList(c.angels, "88");
    // This flag decides the ring of the first badge: it becomes gold although watch type 0 on its
    // own gives silver.
    list->items()[0]->setIsSliver(1);
    auto objects = ui::Nib::load(AngleCell::kLayoutName);
    auto cell = std::dynamic_pointer_cast<AngleCell>(objects.front());
    ASSERT_TRUE(cell);
    cell->setGuards(list->items());
    for (int tag = 1; tag <= AngleCell::kBadges; ++tag) {
      // Every badge is checked in both directions, since the unused ones stay in the cell and must
      // be hidden.
      EXPECT_EQ(cell->badge(tag)->isHidden(), tag > c.shownBadges) << tag;
    }
    EXPECT_EQ(cell->btnMore()->isHidden(), !c.more);
    EXPECT_EQ(cell->badge(1)->imgBg()->image()->name(), "goldbg");
    EXPECT_EQ(cell->badge(2)->imgBg()->image()->name(), "silverbg");
    // The 70 is two side margins of 15 and four gaps of 10. On a screen 320 wide a badge is 50
    // wide, the third starts at 60 * 2 + 15 = 135, and the cell is 50 / 60 * 69 + 65 = 122.5 high.
    const double b = (ui::Screen::main().bounds().width() - 70) / 5;
    EXPECT_DOUBLE_EQ(cell->badge(3)->frame().x(), (b + 10) * 2 + 15);
    EXPECT_DOUBLE_EQ(AngleCell::cellHeight(), b / 60 * 69 + 65);
  }
}

}  // namespace

namespace {

// Compares each edge with a tolerance, because cell sides come from a division by three and need
// not be exact.
void expectNearFrame(const ui::Rect& got, const ui::Rect& want) {
  EXPECT_NEAR(got.x(), want.x(), 1e-9);
  EXPECT_NEAR(got.y(), want.y(), 1e-9);
  EXPECT_NEAR(got.width(), want.width(), 1e-9);
  EXPECT_NEAR(got.height(), want.height(), 1e-9);
}

TEST_F(GuardPanels, TheListPanelLinesFourAngelsInTwoRows) {
  auto list = angelList(4, "88");
  auto panel = ShowPersonView::ShowGuardPerson(list->items());
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->isVisible());
  // Three square cells share the grid width after 1.2 is set aside; a step is one cell and the
  // line behind it.
  const double side = (ShowPersonView::kGridWidth - 1.2) / 3;
  const double step = side + ShowPersonView::kLine;
  // The top line, vertical lines after cells 1 and 2, a horizontal one after cell 3, a
  // vertical one after cell 4 and the closing line under the second row.
  const auto& lines = panel->lines();
  // One top line, two vertical, one horizontal, one vertical and one closing line make six. The
  // third cell of a row has no vertical line, as it ends at the edge.
  ASSERT_EQ(lines.size(), 6u);
  expectNearFrame(lines[1]->frame(), ui::Rect{side, 0, ShowPersonView::kLine, side});
  expectNearFrame(lines[2]->frame(), ui::Rect{step + side, 0, ShowPersonView::kLine, side});
  expectNearFrame(lines[3]->frame(), ui::Rect{0, side, ShowPersonView::kGridWidth, ShowPersonView::kLine});
  EXPECT_NEAR(lines[4]->frame().width(), ShowPersonView::kLine, 1e-9);
  expectNearFrame(lines[5]->frame(), ui::Rect{0, step + side, ShowPersonView::kGridWidth, ShowPersonView::kLine});
  panel->hiddenSelf();
  h.advance(ShowPersonView::kAnimationDuration);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_FALSE(onWindow());
}

}  // namespace

/*
 * Checks the screen that shows who guards a user and which gifts the guard has given. The fixture
 * puts a person model into the screen before opening it; the screen asks the server for the gifts
 * with the ids from that model and then builds either the no-guard texts or a grid of gift cells
 * in the table footer. Expected frames are worked out for a screen 320 wide. Further tests follow
 * the header and navigation bar while scrolling, and the header photo, which is blurred only when
 * the viewer is logged in.
 */
#include "app/economy/GuardPersonVC.h"

#include <gtest/gtest.h>

#include "app/shell/links/PhotoPager.h"
#include "app/shell/views/RedMarkup.h"
#include "platform/ui/image_effects.h"
#include "platform/ui/image_view.h"
#include "tests/app/shell/economy_fixture.h"

namespace {

using demo::EconomyHandlers;
using demo::ServerReply;
using foundation::Value;

Value guardGift(const std::string& name, double count) {
  return Value{{"gift_name", name}, {"gift_code", "gift_1"}, {"gift_count", count}, {"price", 10}};
}

class GuardScreen : public EconomyScreens {
 protected:
  // Gifts and scripted answers have to be set up before this call, since opening sends the first
  // request. User id 42 and guard id 77 are the two values that must turn up in it.
  std::shared_ptr<GuardPersonVC> openGuard(const std::string& headImage = "", bool loggedIn = true) {
    if (loggedIn) logIn();
    auto person = foundation::make<PersonInfoModel>();
    person->setUserId("42");
    person->setNickName("小美");
    person->setGuardID("77");
    person->setGuardNickName("阿强");
    person->setHeadImage(headImage);
    screen = foundation::make<GuardPersonVC>();
    screen->setPersonModel(person);
    return open(screen);
  }

  // The gift view also holds subviews that are not cells, such as its heading, so cells are told
  // apart by their tag. With no gift view yet the result is empty, not a failure.
  std::vector<std::shared_ptr<ui::View>> giftCells() {
    std::vector<std::shared_ptr<ui::View>> cells;
    if (!screen->viewGift()) return cells;
    for (const auto& view : screen->viewGift()->subviews()) {
      if (view->tag() == GuardPersonVC::kGiftCellTagBase) cells.push_back(view);
    }
    return cells;
  }

  std::shared_ptr<GuardPersonVC> screen;
};

TEST_F(GuardScreen, WithoutGiftsItSaysThereIsNoGuardYet) {
  openGuard();
  const auto sent = received(EconomyHandlers::kGuardGiftListPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].param("user_id"), "42");
  EXPECT_EQ(sent[0].param("watchman_id"), "77");
  EXPECT_EQ(screen->labelGuard()->text(), GuardPersonVC::kNoGuardText);
  EXPECT_EQ(screen->labelDetails()->text(), GuardPersonVC::kBecomeGuardText);
  EXPECT_FALSE(screen->labelDetails()->attributedText());
  EXPECT_FALSE(screen->viewGift());
  // Without gifts the footer is a strip one point high instead of the gift view.
  EXPECT_EQ(screen->tableView()->tableFooterView()->frame().height(), 1);
  // The pill is the text width plus 15 of padding, centred on the screen: x is half of what is
  // left of 320. Its top is 93 - 41.5 + 5 = 56.5.
  const double pillWidth = AppGeneral::getTextWidth(GuardPersonVC::kNoGuardText, 16) + 15;
  EXPECT_EQ(screen->labelGuard()->frame(), (ui::Rect{(320 - pillWidth) / 2, 93 - 41.5 + 5, pillWidth, 25}));
  // This comes to 300, while the header with gifts, checked in the next test, is 299.5: one takes
  // off 41 and the other 41.5.
  EXPECT_EQ(screen->headView()->frame().height(), 180 - 41 + 163 - 2);
}

TEST_F(GuardScreen, GiftsShowTheGuardTheTotalAndAGridOfFourARow) {
  // Two fractions are planted here: the count 2.7 must show as X2 and the total 1314.6 as 1314,
  // both cut off and not rounded. Five gifts are one more than a row holds.
  economy->setGuardGifts({guardGift("玫瑰", 99), guardGift("钻戒", 2.7), guardGift("跑车", 1), guardGift("游艇", 1),
                          guardGift("城堡", 1)},
                         1314.6);
  openGuard();
  EXPECT_EQ(screen->labelGuard()->text(), "守护者 阿强");
  const std::string details = "送给 <red>小美</red> 的礼物总值 <red>1314</red> 金币";
  EXPECT_EQ(screen->labelDetails()->text(), red_markup::plain(details));
  const auto marked = screen->labelDetails()->attributedText();
  ASSERT_TRUE(marked);
  EXPECT_EQ(marked->text(), red_markup::plain(details));
  // Positions count characters of the text without its tags: 送给 and a space take 0 to 2, the name
  // 3 and 4, the total 12 to 15. So 2 and 16 are the spaces just outside the red parts.
  EXPECT_FALSE(marked->attributesAt(2).color);
  EXPECT_EQ(marked->attributesAt(3).color, ui::Color::red()) << "the user's name";
  EXPECT_EQ(marked->attributesAt(12).color, ui::Color::red()) << "the total";
  EXPECT_FALSE(marked->attributesAt(16).color);

  const auto cells = giftCells();
  ASSERT_EQ(cells.size(), 5u);
  // Four cells share the width left after two margins of 20 and three gaps of 15: (320 - 40 - 45)
  // / 4 = 58.75.
  const double side = (320 - 40 - 45) / 4.0;
  const double lineHeight = ui::Font::system(13).lineHeight();
  const double top = 10 + ui::Font::system(14).lineHeight() + 10;
  // The fourth cell starts at 20 + 73.75 * 3 = 241.25 and ends at 300, which leaves the right
  // margin of 20. Each cell is a square picture with two text lines under it.
  EXPECT_EQ(cells[3]->frame(), (ui::Rect{20 + (side + 15) * 3, top, side, side + 2 * lineHeight}));
  // The fifth cell wraps to the left margin, one cell height and a gap of 15 further down.
  EXPECT_EQ(cells[4]->frame(), (ui::Rect{20, top + side + 2 * lineHeight + 15, side, side + 2 * lineHeight}));
  EXPECT_EQ(screen->viewGift()->frame().height(), cells[4]->frame().maxY() + 15);
  EXPECT_EQ(screen->tableView()->tableFooterView(), screen->viewGift());

  // Relies on the order in which a cell adds its labels: the name first, then the count.
  const auto labelsOf = [](const std::shared_ptr<ui::View>& cell) {
    std::vector<std::shared_ptr<ui::Label>> labels;
    for (const auto& view : cell->subviews()) {
      if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) labels.push_back(label);
    }
    return labels;
  };
  for (const auto& [index, name, count] : std::vector<std::tuple<int, std::string, std::string>>{
           {0, "玫瑰", "X99"}, {1, "钻戒", "X2"}}) {
    const auto labels = labelsOf(cells[static_cast<size_t>(index)]);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->text(), name);
    EXPECT_EQ(labels[1]->text(), count);
    EXPECT_EQ(labels[1]->textColor(), ui::Color::red());
    EXPECT_EQ(labels[1]->frame().y(), side + lineHeight);
  }
  EXPECT_EQ(screen->headView()->frame().height(), 180 - 41.5 + 163 - 2);
  EXPECT_TRUE(h.exists(testkit::byText("收到 阿强 的礼物")));
}

TEST_F(GuardScreen, ALaterEmptyOrRefusedAnswerKeepsTheGuard) {
  economy->setGuardGifts({guardGift("玫瑰", 3)}, 30);
  openGuard();
  // Three ways to bring nothing new: success with an empty list, a refusal that nevertheless
  // carries a gift, and a server error. The refused gift must not be taken over, so the result has
  // to be looked at before the items.
  for (const auto& reply : {ServerReply::json({{"result", 1}, {"items", Value::array()}}),
                            ServerReply::json({{"result", 0}, {"msg", "失败"}, {"items", guardGift("钻戒", 1)}}),
                            ServerReply::raw("down", 500)}) {
    economy->scriptNext(EconomyHandlers::kGuardGiftListPath, reply);
    h.pullDown(screen->tableView());
    settle();
    EXPECT_EQ(screen->labelGuard()->text(), "守护者 阿强");
    ASSERT_EQ(giftCells().size(), 1u);
  }
  // One request from opening and three from the pulls. This proves that each scripted answer was
  // really fetched and the guard did not stay merely because nothing was asked.
  EXPECT_EQ(received(EconomyHandlers::kGuardGiftListPath).size(), 4u);
}

TEST_F(GuardScreen, APullDownEndsAtOnceNotWithTheAnswer) {
  openGuard();
  auto held = economy->holdNext(EconomyHandlers::kGuardGiftListPath);
  h.pullDown(screen->tableView());
  // The request has reached the server but its answer is held back, so the header is seen at rest
  // while the load is still under way. The release has to come before settle(), which lets the
  // answer finish.
  ASSERT_TRUE(held->waitArrived());
  EXPECT_FALSE(screen->tableView()->refresh().isHeaderRefreshing());
  held->release();
  settle();
}

TEST_F(GuardScreen, ScrollingFadesTheBarAndMovesThePicture) {
  openGuard();
  const auto& picture = screen->headView()->imageScrollView();
  // The short content would not stay scrolled under a drag: set the offsets directly.
  const auto scrollTo = [&](double y) {
    screen->tableView()->setContentOffset({0, y});
    h.runUntilIdle();
  };
  // The bar's opacity is the offset divided by 64, so 32 gives 0.5, and it is kept between 0 and
  // 1: 100 gives 1 and -50 gives 0. The picture moves at half the speed, 32 / 2 = 16.
  scrollTo(32);
  EXPECT_EQ(screen->viewNav()->backgroundColor(), ui::Color::hex("fe4a7a", 0.5));
  EXPECT_EQ(picture->frame().y(), 16);
  EXPECT_TRUE(screen->headView()->clipsToBounds());
  scrollTo(100);
  EXPECT_EQ(screen->viewNav()->backgroundColor(), ui::Color::hex("fe4a7a", 1));
  scrollTo(-50);
  EXPECT_EQ(screen->viewNav()->backgroundColor(), ui::Color::hex("fe4a7a", 0));
  const ui::Rect header = screen->headView()->frame();
  // Pulled down by 50, the picture starts 50 higher and grows by 50, so its lower edge stays put
  // and the gap is filled. Clipping must be off, or the part above the header would be cut away.
  EXPECT_EQ(picture->frame(), (ui::Rect{0, -50, header.width(), header.height() + 50}));
  EXPECT_FALSE(screen->headView()->clipsToBounds());
}

TEST_F(GuardScreen, TheBarIsTransparentHereAndItsTintLeavesWithTheScreen) {
  // The navigation bar belongs to the stack and outlives the screen, so a root is needed to pop
  // back to and see its usual background return.
  open(foundation::make<BaseViewController>());
  auto person = foundation::make<PersonInfoModel>();
  screen = foundation::make<GuardPersonVC>();
  screen->setPersonModel(person);
  stack->pushViewController(screen, false);
  settle();
  auto& bar = stack->navigationBar();
  EXPECT_EQ(bar.backgroundImage()->name(), "alpha_0.png");
  EXPECT_EQ(screen->viewNav()->superview(), &bar);
  stack->popViewController(false);
  h.runUntilIdle();
  EXPECT_EQ(bar.backgroundImage()->name(), "nav_head.png");
  EXPECT_FALSE(screen->viewNav()->superview());
}

class GuardPhoto : public GuardScreen {
 protected:
  // Serves a photo half black, half white, opens the screen with it and waits until it shows.
  std::shared_ptr<const ui::Bitmap> shownPhoto(bool loggedIn) {
    ui::Bitmap bitmap(8, 8, ui::Color::white());
    bitmap.fill({0, 0, 4, 8}, ui::Color::black());
    const auto striped = foundation::make<ui::Image>(ui::Size{8, 8}, 1, std::make_shared<const ui::Bitmap>(bitmap));
    loopback->on("head.png", [png = striped->pngData()](const auto&) { return ServerReply::raw(png, 200, "image/png"); });
    openGuard(loopback->hosts()[0] + "head.png", loggedIn);
    // An image with an empty name is taken as the downloaded photo; one with a name is not yet it.
    // The wait may time out, which is why the pixels are fetched again below and can be null.
    EXPECT_TRUE(h.pumpUntil([&] {
      const auto shown = screen->headView()->imageView()->image();
      return shown && shown->name().empty();
    }));
    h.runUntilIdle();
    const auto shown = screen->headView()->imageView()->image();
    return shown ? shown->pixels() : nullptr;
  }
};

TEST_F(GuardPhoto, WithoutALoggedInViewerThePhotoIsNotBlurred) {
  const auto shown = shownPhoto(false);
  ASSERT_TRUE(shown);
  // Columns 0 to 3 are black and 4 to 7 white, so pixel 3 lies right at the edge. It stays pure
  // black only if no blur has mixed in its white neighbour.
  EXPECT_EQ(shown->pixel(3, 4), ui::Color::black());
}

TEST_F(GuardPhoto, ThePhotoIsBlurredForALoggedInViewerAndOpensTheViewer) {
  const auto shown = shownPhoto(true);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->width, 8);
  const ui::Color edge = shown->pixel(3, 4);
  EXPECT_GT(edge.r, 0.1) << "black next to white is blurred grey";
  EXPECT_LT(edge.r, 0.9);

  h.tap(screen->headView()->imageView());
  EXPECT_TRUE(screen->isShow());
  EXPECT_TRUE(screen->pagePhotoController());
}

TEST(ImageBlur, ABlurSpreadsButKeepsSizeAndFlatColour) {
  // Ten by six points at scale 2 are 20 by 12 pixels, so (19, 11) is the last one. Comparing the
  // corners shows that the blur does not darken a flat colour towards the border.
  const auto flat = ui::Image::filled(ui::Color::hex("336699"), {10, 6}, 2);
  const auto blurred = ui::blurredImage(*flat, 6.8);
  EXPECT_EQ(blurred->size(), flat->size());
  EXPECT_EQ(blurred->scale(), 2);
  ASSERT_TRUE(blurred->pixels());
  EXPECT_EQ(blurred->pixels()->pixel(0, 0), flat->pixels()->pixel(0, 0));
  EXPECT_EQ(blurred->pixels()->pixel(19, 11), flat->pixels()->pixel(19, 11));
  // An image without pixel data still gives an image back, only without pixels.
  const auto none = ui::blurredImage(*foundation::make<ui::Image>(ui::Size{5, 5}, 1), 6.8);
  EXPECT_FALSE(none->pixels());
}

}  // namespace

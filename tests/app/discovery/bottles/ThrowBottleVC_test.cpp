/*
 * Plays the throwing of a bottle from the sea: typing the text, picking a picture, confirming the
 * price and meeting a shortage of coins. The fixture adds album handling to the demo server and
 * fills the photo library with two generated pictures. The send helper taps the button and waits
 * for the answer, and the recorded forms show what each request carried. A successful throw closes
 * the screen after a short toast, so tests that send repeatedly set a price or script a reply to
 * keep it open.
 */
#include "app/discovery/bottles/ThrowBottleVC.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/economy/CoinStoreVC.h"
#include "app/shell/AppGeneral.h"
#include "demo/appserver/account/AlbumHandlers.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/asset_picker_controller.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/image_codec.h"
#include "platform/ui/media_library.h"
#include "tests/app/discovery/bottle_fixture.h"

namespace {

using demo::AlbumHandlers;
using demo::ServerReply;

// The throw screen opened from the sea, with a photo library of two pictures.
class ThrowScreen : public BottleScreens {
 protected:
  // The base setup must run first because it provides the loopback server used here. A fatal
  // assertion there returns only from the base method, so the failure is checked before going on.
  void SetUp() override {
    BottleScreens::SetUp();
    if (HasFatalFailure()) return;
    albums = AlbumHandlers::install(*loopback, "500");
  }

  std::shared_ptr<ThrowBottleVC> open() {
    if (!openSea()) return nullptr;
    std::vector<std::string> files;
    for (int i = 1; i <= 2; ++i) {
      const std::string path = h.sandboxRoot() + "/sea" + std::to_string(i) + ".jpg";
      // The temporary stream closes at the end of the statement, so the file is complete before
      // its path is handed to the library.
      std::ofstream(path, std::ios::binary) << ui::ImageCodec::encodeJpeg(ui::Bitmap(40, 30, ui::Color::red()), 0.9);
      files.push_back(path);
    }
    // The library is filled before the throw screen opens, so the pictures are there whenever the
    // picker asks for them.
    ui::MediaLibrary::shared()->setPhotoFiles(files);
    h.tap(seaButton(0));
    settleTransition();
    screen = topAs<ThrowBottleVC>();
    return screen;
  }

  // The old text is cleared first, since typing adds to what is already in the field.
  void write(const std::string& text) {
    screen->textView()->setText("");
    h.type(screen->textView(), text);
  }

  // Taps send once its double-tap pause is over and lets the answer in.
  void send() {
    h.advance(0.3);
    h.tap(screen->btnSend());
    settle();
  }

  // Picks the first library photo into the strip and lets its upload finish.
  void pickPicture() {
    auto strip = screen->appendView();
    // The strip's last button is the one that adds a picture; tapping it brings up the sheet with
    // the photo choice.
    ASSERT_TRUE(h.tap(strip->cellButton(strip->count() - 1)));
    auto sheet = strip->sheet();
    ASSERT_TRUE(sheet && sheet->isVisible());
    sheet->simulateClick(sheet->buttonIndex(AppendImgView::kChoosePhotos));
    h.advance(ui::ViewController::kPresentDuration);
    auto picker = std::dynamic_pointer_cast<ui::AssetPickerController>(h.presented());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->choose({0}));
    h.advance(ui::ViewController::kPresentDuration);
    settle();
  }

  // A throw at a price the user confirms but cannot pay: the coin alert comes up.
  void confirmWithoutCoins() {
    // The second price is the one for throwing. No coins are given, so the first send asks about
    // the price and agreeing to it brings the coin alert.
    bottles->setPrices(0, 5);
    ASSERT_TRUE(open());
    write("瓶子");
    send();
    h.alert().click("确定");
    settle();
  }

  // Returns whole forms and not single parameters, so a test can tell an absent key from an empty
  // one.
  std::vector<foundation::Value> sentForms() const {
    std::vector<foundation::Value> forms;
    for (const auto& request : received(Bottles::kThrowPath)) forms.push_back(request.paramValues());
    return forms;
  }

  std::shared_ptr<AlbumHandlers> albums;
  std::shared_ptr<ThrowBottleVC> screen;
};

TEST_F(ThrowScreen, TheRulesBannerSitsOverTheTextAndTheOnePictureStripUnderIt) {
  ASSERT_TRUE(open());
  EXPECT_EQ(screen->labelTitle()->text(), "扔一个");
  // The banner's height comes from measuring the rules text 280 wide, plus 10. The text area and
  // the strip must then follow edge to edge, whatever that height is.
  const double rules = AppGeneral::sizeAutoline(ThrowBottleVC::kRulesText, 13, 280);
  EXPECT_EQ(screen->viewMsg()->frame(), (ui::Rect{0, 64, 320, rules + 10}));
  EXPECT_EQ(screen->viewMsg()->backgroundColor(), ui::Color::hex("ffe5b2"));
  EXPECT_EQ(screen->viewText()->frame().minY(), screen->viewMsg()->frame().maxY());
  EXPECT_EQ(screen->appendView()->frame().minY(), screen->viewText()->frame().maxY());
  EXPECT_EQ(screen->appendView()->limitCount(), 1);
  EXPECT_TRUE(screen->appendView()->labelTitle()->isHidden());
  EXPECT_TRUE(screen->textView()->isFirstResponder());
  EXPECT_FALSE(screen->labelPlaceHolder()->isHidden());
  h.type(screen->textView(), "a");
  EXPECT_TRUE(screen->labelPlaceHolder()->isHidden());
  EXPECT_TRUE(screen->dicParameter().empty());
}

TEST_F(ThrowScreen, BlankTextIsRefusedAndTheSendButtonTrimsButTheConfirmationSendsAsTyped) {
  bottles->setPrices(0, 5);
  bottles->setCoins(50);
  ASSERT_TRUE(open());
  // A tab is included so that blank means more than spaces.
  write(" \t  ");
  send();
  EXPECT_TRUE(h.overlays().showing(ThrowBottleVC::kEmptyText));
  EXPECT_TRUE(received(Bottles::kThrowPath).empty());

  h.advance(0.5);
  write("  海上的信  ");
  send();
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().title(), "提示");
  EXPECT_EQ(h.alert().message(), "扔一次瓶子需要花费5金币，确定要扔吗？");
  h.alert().click("确定");
  settle();
  // The first form comes from the send button: trimmed and without a confirm key. The second comes
  // from the alert: the field's text with its outer spaces, and confirm set to 1. Only the second
  // is paid for, taking 50 coins to 45.
  auto forms = sentForms();
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_EQ(forms[0]["text"], "海上的信");
  EXPECT_FALSE(forms[0].contains("confirm"));
  EXPECT_EQ(forms[1]["text"], "  海上的信  ");
  EXPECT_EQ(forms[1]["confirm"], "1");
  EXPECT_FALSE(forms[1].contains("image"));
  EXPECT_EQ(bottles->coins(), 45);
  EXPECT_TRUE(h.overlays().showing(ThrowBottleVC::kSent));
}

TEST_F(ThrowScreen, AThrowToastsAndClosesTheScreenAndTwoQuickTapsSendOnce) {
  ASSERT_TRUE(open());
  write("一个瓶子");
  // Holding the answer back makes sure that both taps happen while the first throw is still
  // unanswered.
  auto held = bottles->holdNext(Bottles::kThrowPath);
  // The button is tapped directly because send() would first let the double-tap pause run out, and
  // the second tap would then count.
  h.tap(screen->btnSend());
  h.tap(screen->btnSend());
  ASSERT_TRUE(held->waitArrived());
  held->release();
  settle();
  EXPECT_EQ(received(Bottles::kThrowPath).size(), 1u);
  EXPECT_TRUE(h.overlays().showing(ThrowBottleVC::kSent));
  EXPECT_EQ(bottles->seaSize(), 1u);
  // Brackets the closing delay: after 0.39 seconds the screen must still be there, and the last
  // 0.01 makes it leave at 0.4.
  h.advance(0.39);
  EXPECT_EQ(top(), screen);
  h.advance(0.01);
  settleTransition();
  EXPECT_EQ(top(), sea);
}

TEST_F(ThrowScreen, ShortCoinsOfferTheStoreAndAConfirmationDropsTheCoinAlert) {
  ASSERT_NO_FATAL_FAILURE(confirmWithoutCoins());
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().message(), "当前金币不足,快去购买金币吧");
  h.alert().click("取消");
  // Cancelling closes the coin alert but the screen still holds it. The confirmation scripted next
  // is what has to drop it.
  ASSERT_TRUE(screen->alertCoin());

  bottles->scriptNext(Bottles::kThrowPath, ServerReply::json({{"result", 231}, {"msg", "涨价了"}}));
  send();
  EXPECT_FALSE(screen->alertCoin());
  EXPECT_EQ(h.alert().message(), "涨价了") << "the alert names the latest price";
  h.alert().click("取消");

  // The price was agreed to in the helper, so this send goes straight to the shortage and the
  // alert offers the store again.
  send();
  h.alert().click("去购买");
  settleTransition();
  EXPECT_TRUE(topAs<CoinStoreVC>());
}

TEST_F(ThrowScreen, AConfirmationThatArrivesWhileTheCoinAlertShowsClosesIt) {
  ASSERT_NO_FATAL_FAILURE(confirmWithoutCoins());
  auto coinAlert = screen->alertCoin();
  ASSERT_TRUE(coinAlert && coinAlert->isVisible());
  // The answer to another send comes in while the coin alert is still up.
  bottles->scriptNext(Bottles::kThrowPath, ServerReply::json({{"result", 231}, {"msg", "涨价了"}}));
  send();
  EXPECT_FALSE(coinAlert->isVisible()) << "no coin alert left up whose button no longer acts";
  // One alert only: the confirmation replaces the coin alert and does not lie on top of it.
  ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(h.alert().message(), "涨价了");
}

TEST_F(ThrowScreen, AnUploadedPictureGoesWithTheBottleAndARemovedOneDoesNot) {
  bottles->setPrices(0, 5);  // each throw asks first, so the screen stays
  ASSERT_TRUE(open());
  pickPicture();
  EXPECT_EQ(albums->uploadedTypes(), (std::vector<std::string>{"3"}));
  EXPECT_EQ(screen->CountImgList(), 1);
  write("带图的瓶子");
  send();
  ASSERT_EQ(sentForms().size(), 1u);
  // The form carries the path the server gave the upload, not the local file's path.
  EXPECT_EQ(sentForms()[0]["image"], "album/1.jpg");
  h.alert().click("取消");

  auto strip = screen->appendView();
  strip->deleteImg(strip->entries().front());
  EXPECT_EQ(screen->CountImgList(), 0);
  send();
  ASSERT_EQ(sentForms().size(), 2u);
  // With no picture left the image key must be missing altogether, not sent as an empty text.
  EXPECT_FALSE(sentForms()[1].contains("image"));
  h.alert().click("取消");
}

TEST_F(ThrowScreen, CountingTheFormsPictures) {
  ASSERT_TRUE(open());
  struct Case {
    std::string report;
    int count;
  };
  // Paths arrive joined by a bar, so two of them have one separator. An empty report must count as
  // 0, although splitting an empty text can easily give one empty piece.
  for (const Case& c : {Case{"a.jpg", 1}, Case{"a.jpg|b.jpg", 2}, Case{"", 0}}) {
    screen->setViewFrames(c.report);
    EXPECT_EQ(screen->CountImgList(), c.count) << c.report;
  }
}

}  // namespace

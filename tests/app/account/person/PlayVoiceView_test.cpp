/*
 * Tests the voice button through one press: it makes a player for the address it was given,
 * animates its icon, and returns to rest when the sound ends or the app goes to the background.
 * The button, the icon and the player have to change together, and the player's log shows what was
 * really asked of it.
 */
#include "app/account/person/PlayVoiceView.h"

#include <gtest/gtest.h>

#include "app/shell/AppDelegate.h"
#include "platform/foundation/notification_center.h"
#include "tests/app/shell/screen_fixture.h"

namespace {

class VoicePlayer : public Screens {
 protected:
  // The log is static and outlives a test, so entries left by an earlier one would spoil the
  // comparison of the whole log.
  void SetUp() override { media::MoviePlayer::clearPlayLog(); }
};

TEST_F(VoicePlayer, SizesItselfAndStreamsOnPressUntilTheEnd) {
  auto player = foundation::make<PlayVoiceView>(ui::Rect{20, 72.5, 45, 45}, "http://voice/1.mp3");
  // The origin is kept, but the 45 by 45 size passed in gives way to the view's own.
  EXPECT_EQ(player->frame(), (ui::Rect{20, 72.5, 67, 39}));
  EXPECT_FALSE(player->voicePlayer()) << "made on the first press";

  player->btnPlayClicked();
  ASSERT_TRUE(player->voicePlayer());
  EXPECT_TRUE(player->buttonPlay()->isSelected());
  EXPECT_TRUE(player->isIconAnimating());
  // A quarter of a round is enough to reach the second icon.
  h.advance(PlayVoiceView::kIconRound / 4);
  EXPECT_EQ(player->voicePlayImgView()->image()->name(), "voice_left_icon_02");

  player->voicePlayer()->finish();
  EXPECT_FALSE(player->buttonPlay()->isSelected()) << "the end presses the button again";
  EXPECT_FALSE(player->isIconAnimating());
  EXPECT_EQ(media::MoviePlayer::playLog(),
            (std::vector<std::string>{"play http://voice/1.mp3", "end http://voice/1.mp3"}));
}

TEST_F(VoicePlayer, GoingToTheBackgroundStopsAndDropsThePlayer) {
  auto player = foundation::make<PlayVoiceView>(ui::Rect{0, 0, 45, 45}, "http://voice/2.mp3");
  player->btnPlayClicked();
  foundation::NotificationCenter::defaultCenter().post(kNotificationGoToBackground);
  // Unlike the natural end, this drops the player as well, and the log closes with "stop" instead
  // of "end".
  EXPECT_FALSE(player->voicePlayer());
  EXPECT_FALSE(player->buttonPlay()->isSelected());
  EXPECT_FALSE(player->isIconAnimating());
  EXPECT_EQ(media::MoviePlayer::playLog().back(), "stop http://voice/2.mp3");
}

}  // namespace

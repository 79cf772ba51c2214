// The chat screen's neighbours and lower controls: the report hint, the call button and the
// screens it opens, the report screen, the emoji panel, the member mention, the read-once
// sheet, the movie picker and the tab bar after the picker.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/account/person/FeedBackViewController.h"
#include "app/calls/VoipCallController.h"
#include "app/shell/links/ChatNotifications.h"
#include "app/chat/cells/ChatViewVideoCell.h"
#include "app/chat/screen/ChatMoviePlayerController.h"
#include "app/shell/AppSettings.h"
#include "app/shell/categories/CommonTools.h"
#include "app/shell/views/NoticeView.h"
#include "app/shell/links/VideoCallScreen.h"
#include "platform/foundation/files.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/media_library.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"
#include "tests/app/chat/screen/chat_screen_fixture.h"
#include "tests/platform/media/movie_fixture.h"

namespace {

// Drives the chat screen through its own methods, its delegate calls and posted notifications,
// then reads back what changed: pushed or presented screens, alerts, the input text and the
// message rows. Settings the screen reads from process-wide objects, such as user defaults, the
// class registry, the media library and the user model, are set before the action that depends on
// them. Animated or queued work is let through with settle() and h.advance() before most results
// are read. The movie tests near the end put real files in the sandbox and follow them from the
// picker to the message row or to a refusal.
bool hasNotice(ChatViewController& screen) {
  for (const auto& view : screen.view()->subviews()) {
    if (std::dynamic_pointer_cast<NoticeView>(view)) return true;
  }
  return false;
}

TEST_F(ChatScreenTest, ReportHintShowsInOneToOneChatsOnly) {
  const struct {
    std::string session;
    bool notice;
  } cases[] = {{kPeer, true}, {"g100", false}, {AppSettings::current()->services.assistantAccount, false}};
  // Each case gets a fresh screen, so a notice from one session cannot count for the next. The
  // assistant's account is no group id like "g100", yet it expects no hint either.
  for (const auto& c : cases) {
    auto screen = foundation::make<ChatViewController>();
    screen->initWithSessionId(c.session, "", "peer", 1);
    (void)screen->view();
    EXPECT_EQ(hasNotice(*screen), c.notice) << c.session;
  }
}

TEST_F(ChatScreenTest, CallButtonWavesUntilCallingIsAllowed) {
  auto screen = openChat();
  ASSERT_TRUE(screen->waterBtn());
  EXPECT_TRUE(screen->waterBtn()->isWaving());
  // The expected line scales with the button: a height of 50 would put it at 40. The float
  // comparison absorbs the rounding of the double product.
  EXPECT_FLOAT_EQ(screen->waterBtn()->currentLinePointY(), 0.8 * screen->waterBtn()->frame().height());
  // The messages are announced by notification alone, with no service involved. Waving is checked
  // before the first and after the third, so the test does not pin down which of them stops it.
  for (int i = 0; i < 3; ++i)
    foundation::NotificationCenter::defaultCenter().post(kNotificationMessageChanged, {}, {}, stored("r", 60 * i));
  EXPECT_FALSE(screen->waterBtn()->isWaving());
  EXPECT_TRUE(testkit::byImage("answer_the_phone")(*screen->waterBtn()));
}

TEST_F(ChatScreenTest, CallButtonOpensTheCallScreenWithThePeer) {
  // The profile has to be in place before the chat opens. The call screen's name and kind are
  // expected from it, while both numbers are the session id.
  peerProfile({{"nick_name", "Bob"}, {"kind", 2}, {"could_call", 1}});
  auto screen = openChat();
  screen->buttonPhoneClicked();
  auto call = std::dynamic_pointer_cast<VoipCallController>(pushed());
  ASSERT_TRUE(call);
  EXPECT_EQ(call->callerName(), "Bob");
  EXPECT_EQ(call->callerNo(), kPeer);
  EXPECT_EQ(call->voipNo(), kPeer);
  EXPECT_EQ(call->userKind(), 2);
}

// Stands for the calls screens' video call screen.
class FakeVideoCall : public ui::ViewController, public VideoCallScreen {
  FOUNDATION_CLASS(FakeVideoCall)

 public:
  // Only records the arguments, for the test to compare. The parameter voipNo hides the field of
  // the same name, hence the this-> in the assignment.
  void initWithCallerName(const std::string& name, const std::string& voipNo, int64_t status) override {
    callerName = name;
    this->voipNo = voipNo;
    callStatus = status;
  }
  std::string callerName;
  std::string voipNo;
  // Starts at a value the test does not expect: finding 0 later proves that initWithCallerName()
  // ran.
  int64_t callStatus = -1;
};

TEST_F(ChatScreenTest, VideoCallOpensTheVideoScreenByNameAndNothingWithoutIt) {
  auto screen = openChat();
  // A factory that yields null plays the part of an absent screen. The later add() under the same
  // name must take its place for the second half to pass.
  foundation::ClassRegistry::add(VideoCallScreen::kClassName, [] { return nullptr; });
  screen->videoCallBtnTap();
  settle();
  EXPECT_FALSE(h.presented()) << "no video call screen yet: nothing opens";

  foundation::ClassRegistry::add(VideoCallScreen::kClassName, [] { return foundation::make<FakeVideoCall>(); });
  screen->videoCallBtnTap();
  settle();
  auto video = std::dynamic_pointer_cast<FakeVideoCall>(h.presented());
  ASSERT_TRUE(video);
  EXPECT_EQ(video->callerName, screen->userName());
  EXPECT_EQ(video->voipNo, kPeer);
  EXPECT_EQ(video->callStatus, 0);
}

TEST_F(ChatScreenTest, ReportOpensTheReportScreenForThePeer) {
  peerProfile({{"nick_name", "Bob"}});
  auto screen = openChat();
  screen->btnMoreClicked();
  auto sheet = screen->menuSheet();
  // The button is looked up by its title, so the order of the menu's entries can change without
  // breaking the test.
  sheet->simulateClick(sheet->buttonIndex("举报"));
  auto report = std::dynamic_pointer_cast<FeedBackViewController>(pushed());
  ASSERT_TRUE(report);
  EXPECT_EQ(report->upStytle(), FeedBackViewController::kReportStyle);
  EXPECT_EQ(report->userID(), kPeer);
}

TEST_F(ChatScreenTest, EmojiPanelRisesTypesAndSendsAndFollowsTheScreenOnTop) {
  auto screen = openChat();
  auto panel = screen->emojiView();
  ASSERT_TRUE(panel);
  const double height = screen->view()->bounds().height();
  EXPECT_EQ(panel->superview(), screen->view().get());
  EXPECT_EQ(panel->frame().minY(), height) << "parked below the view";

  screen->switchToolbarDisplay(*screen->emojiBtn());
  // Gives the slide time to finish; the panel's frame is read right after.
  h.advance(0.5);
  EXPECT_EQ(screen->toolbarDisplay(), 1);
  // The raised position is counted from the bottom of the screen: a screen 600 high and a panel
  // 200 high would give a top edge of 400.
  EXPECT_EQ(panel->frame().minY(), ui::Screen::main().bounds().height() - CustomEmojiView::kHeight);
  EXPECT_TRUE(testkit::byImage("keyboard_icon")(*screen->emojiBtn()));

  panel->delegate()->emojiBtnInput(0);
  EXPECT_EQ(screen->inputTextView()->text(), CommonTools::getExpressionStrById(0));
  screen->switchToolbarDisplay(*screen->moreBtn());
  EXPECT_EQ(screen->toolbarDisplay(), 2);
  EXPECT_EQ(panel->frame().minY(), height) << "the more panel parks the emoji panel";

  // A bare button, there only because the delegate call takes one. The send goes through although
  // the panel is already parked, and it takes the expression typed before the switch.
  ui::Button send;
  panel->delegate()->emojiSendBtn(send);
  settle();
  EXPECT_EQ(screen->messageArray().size(), 1u);
  EXPECT_TRUE(screen->inputTextView()->text().empty());

  auto second = foundation::make<ChatViewController>();
  second->initWithSessionId("30003", "", "c", 1);
  stack->pushViewController(second, false);
  settle();
  // The pointer taken from the first screen now hangs under the second, so both screens share one
  // panel. Its delegate has to move along with it, or the emoji would be typed into the covered
  // chat.
  EXPECT_EQ(panel->superview(), second->view().get());
  EXPECT_EQ(panel->delegate().get(), second.get());
}

TEST_F(ChatScreenTest, MemberMentionGoesInFrontOnceWhenGroupEditingBegins) {
  foundation::UserDefaults::standard().set("GroupMemberNickName", std::string("Ann"));
  const struct {
    std::string session;
    std::string expected;
  } cases[] = {{"g100", "Ann @hi"}, {kPeer, "@hi"}};
  for (const auto& c : cases) {
    auto screen = openChat(c.session);
    auto& input = *screen->inputTextView();
    // The test calls the delegate methods itself, so reporting the typed "@" and placing the text
    // are separate steps, both done before editing begins.
    screen->shouldChangeText(input, {}, "@");
    input.setText("@hi");
    // Gives the shared menu an item first; without it the check that the menu is empty afterwards
    // would prove nothing.
    ui::MenuController::shared().setMenuItems({{"复制", {}}});
    screen->didBeginEditing(input);
    EXPECT_EQ(input.text(), c.expected) << c.session;
    EXPECT_TRUE(ui::MenuController::shared().menuItems().empty());
    // The same "@" and the same start of editing again: a second insertion would show as "Ann Ann
    // @hi".
    screen->shouldChangeText(input, {}, "@");
    screen->didBeginEditing(input);
    EXPECT_EQ(input.text(), c.expected) << "the nickname goes in once";
  }
}

TEST_F(ChatScreenTest, ReadOnceSheetSetsTheModeUntilThePictureButton) {
  UserModel::sharedInstance()->setVipLevel(1);
  auto screen = openChat();
  screen->snapFireBtnTap();
  auto sheet = screen->readOnceSheet();
  ASSERT_TRUE(sheet && sheet->isVisible());
  sheet->simulateClick(sheet->buttonIndex("从相册中选取"));
  EXPECT_TRUE(screen->isReadDeleteMessage());
  auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(h.presented());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->sourceType(), ui::ImagePickerSourceType::PhotoLibrary);
  // Cancelling must leave the mode on, as the check after the more menu shows; only the picture
  // button turns it off, even with nothing picked.
  picker->cancel();
  h.advance(1);
  screen->btnMoreClicked();  // no menu choice changes the mode
  screen->menuSheet()->simulateClick(screen->menuSheet()->cancelButtonIndex());
  EXPECT_TRUE(screen->isReadDeleteMessage());
  screen->pictureBtnTap();
  EXPECT_FALSE(screen->isReadDeleteMessage());
}

TEST_F(ChatScreenTest, MoviePickerWantsMoviesOfHalfAMinuteWithoutACamera) {
  auto screen = openChat();
  // Has to come before the tap. Without a camera the screen both shows the alert and opens the
  // picker on the photo library.
  ui::MediaLibrary::shared()->setCameraAvailable(false);
  screen->videoBtnTap();
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().message(), "设备不支持摄像头");
  auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(h.presented());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->sourceType(), ui::ImagePickerSourceType::PhotoLibrary);
  EXPECT_EQ(picker->mediaTypes(), std::vector<std::string>{ui::kMediaTypeMovie});
  EXPECT_EQ(picker->videoMaximumDuration(), 30);
}

TEST_F(ChatScreenTest, TabBarReturnsToTheBottomAfterThePicker) {
  UserModel::sharedInstance()->setVipLevel(1);
  auto screen = foundation::make<ChatViewController>();
  screen->initWithSessionId(kPeer, "", "peer", 1);
  auto navigation = foundation::make<ui::NavigationController>(screen);
  auto tabs = h.showInTabs({navigation});
  settle();
  h.advance(1);
  ui::Rect moved = tabs->tabBar().frame();
  // Moves the bar to a set place by hand, so that the position checked at the end comes from the
  // screen's own correction.
  moved.origin.y = 600;
  tabs->tabBar().setFrame(moved);
  screen->pictureBtnTap();
  auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(h.presented());
  ASSERT_TRUE(picker);
  picker->cancel();
  // Read straight after cancel(), with no clock step between. The bar's own height is taken off
  // the screen's: 600 less a bar of 50 would give 550.
  EXPECT_EQ(tabs->tabBar().frame().minY(), ui::Screen::main().bounds().height() - tabs->tabBar().frame().height());
}

}  // namespace

namespace {

TEST_F(ChatScreenTest, PickedMovieIsExportedSentAndPlaysFullScreen) {
  auto screen = openChat();
  const std::string picked = h.sandboxRoot() + "/picked.mov";
  ASSERT_TRUE(testmovie::writeMovie(picked, {.width = 1280, .height = 720, .frames = 3, .withSound = true}));
  // Made by hand with the screen as its delegate, so finishPicking() can hand over a chosen file
  // without going through the movie button.
  auto picker = foundation::make<ui::ImagePickerController>();
  picker->setDelegate(screen);
  screen->presentViewController(picker, false);
  picker->finishPicking({ui::kMediaTypeMovie, nullptr, "file://" + picked});
  settle();
  h.advance(1);

  EXPECT_FALSE(foundation::files::exists(picked)) << "the picker's copy goes";
  ASSERT_EQ(screen->messageArray().size(), 1u);
  auto message = screen->messageArray()[0];
  auto body = std::dynamic_pointer_cast<QVVideoMessageBody>(message->messageBody());
  ASSERT_TRUE(body);
  EXPECT_TRUE(body->localPath().ends_with(".mp4")) << body->localPath();
  const auto sent = testmovie::probe(body->localPath());
  ASSERT_TRUE(sent);
  // The scale is the smaller of 640/1280 = 0.5 and 480/720 = 0.67, so 1280×720 becomes 640×360.
  EXPECT_EQ(sent->width, 640) << "at most 640×480, the aspect kept";
  EXPECT_EQ(sent->height, 360);
  EXPECT_EQ(sent->videoCodec, "h264");
  EXPECT_EQ(sent->audioCodec, "aac");
  EXPECT_TRUE(sent->firstFrameDecodes);

  // The bubble shows the movie's first frame, upright and fitted into 360 × 480.
  auto cell = std::dynamic_pointer_cast<ChatViewVideoCell>(h.cell(screen->tableView(), {0, 0}));
  ASSERT_TRUE(cell);
  const auto thumbnail = cell->displayImage().image();
  ASSERT_TRUE(thumbnail);
  // The 640×360 frame is scaled by 360/640 = 0.5625, the smaller of the two ratios, giving
  // 360×202.5, with the height expected as 203.
  EXPECT_EQ(thumbnail->size(), (ui::Size{360, 203}));
  // The four points lie near the middle of each quarter of the picture, so a turned or mirrored
  // frame would show the wrong colours.
  EXPECT_TRUE(testmovie::showsColour(*thumbnail, 90, 50, testmovie::kTopLeft));
  EXPECT_TRUE(testmovie::showsColour(*thumbnail, 270, 50, testmovie::kTopRight));
  EXPECT_TRUE(testmovie::showsColour(*thumbnail, 90, 150, testmovie::kBottomLeft));
  EXPECT_TRUE(testmovie::showsColour(*thumbnail, 270, 150, testmovie::kBottomRight));

  // The log is shared by all players; once cleared, it must hold exactly the one entry this tap
  // causes, naming the exported file.
  media::MoviePlayer::clearPlayLog();
  screen->videoCellPlayVideoTap(message);
  h.advance(1);
  auto player = std::dynamic_pointer_cast<ChatMoviePlayerController>(h.presented());
  ASSERT_TRUE(player);
  EXPECT_EQ(media::MoviePlayer::playLog(),
            std::vector<std::string>{"play file://localhost" + body->localPath()});
  player->moviePlayer().finish();
  h.advance(1);
  EXPECT_FALSE(h.presented()) << "the player closes at the end of the movie";
}

TEST_F(ChatScreenTest, SoundAloneOrNoMovieIsNotSent) {
  auto screen = openChat();
  const std::string sound = h.sandboxRoot() + "/sound.m4a";
  ASSERT_TRUE(testmovie::writeSoundOnly(sound));
  // Tried directly first: a file without a picture track and a path with no file must both be
  // refused.
  EXPECT_FALSE(screen->convertToMp4(sound));
  EXPECT_FALSE(screen->convertToMp4(h.sandboxRoot() + "/none.mov"));
  auto picker = foundation::make<ui::ImagePickerController>();
  picker->setDelegate(screen);
  screen->presentViewController(picker, false);
  // The same sound file, this time handed over as a movie, so the refusal has to come from its
  // content and not from the declared type.
  picker->finishPicking({ui::kMediaTypeMovie, nullptr, "file://" + sound});
  settle();
  h.advance(1);
  EXPECT_TRUE(screen->messageArray().empty());
  // With an error code the iterator does not throw when the caches directory cannot be opened; the
  // range is then empty and the loop is skipped.
  std::error_code none;
  for (const auto& entry : std::filesystem::directory_iterator(foundation::files::cachesDir(), none)) {
    // A refused export must leave no file behind. Only the top level of the directory is searched,
    // and extension() includes the dot.
    EXPECT_NE(entry.path().extension(), ".mp4") << entry.path();
  }
}

}  // namespace

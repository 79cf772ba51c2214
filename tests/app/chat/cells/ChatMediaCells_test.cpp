/*
 * Checks the picture, voice and video bubbles of a chat by building messages around media bodies,
 * showing them in cells and comparing frames, texts and the events that reach the host. Test files
 * are written to the caches directory, so decoding, deletion and thumbnail storage can be
 * observed. Work that a cell defers is finished with runUntilIdle or by moving the clock, which is
 * why some checks come in pairs, before and after.
 */
#include <cstdint>
#include <string>

#include "app/chat/cells/ChatCellEvents.h"
#include "app/chat/cells/ChatReadOnce.h"
#include "app/chat/cells/ChatViewImageCell.h"
#include "app/chat/cells/ChatViewVideoCell.h"
#include "app/chat/cells/ChatViewVoiceCell.h"
#include "chat_cell_fixture.h"
#include "platform/foundation/files.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "tests/platform/media/movie_fixture.h"

namespace {

using ui::Rect;

class MediaBubble : public ChatCellTest {
 protected:
  // Starts from a text message and swaps its body for the wanted media type. Each message gets the
  // same id, so a test that needs two separate messages has to set another one.
  template <class Body>
  std::shared_ptr<QVMessage> media(int64_t state, const std::string& localPath = {}, uint64_t download = 0) {
    auto body = foundation::make<Body>();
    body->setLocalPath(localPath);
    body->setMediaDownloadStatus(download);
    auto message = textMessage("", kPeer, 1000, "1456797600000|7");
    message->setMessageBody(body);
    message->setMessageState(state);
    return message;
  }
  std::string cacheFile(const std::string& name, const std::string& bytes) {
    const std::string path = foundation::files::cachesDir() + "/" + name;
    foundation::files::writeAtomic(path, bytes);
    return path;
  }
  std::shared_ptr<ui::View> bubbleOf(ChatViewCell& cell) { return cell.bubbleView().self<ui::View>(); }
};

TEST_F(MediaBubble, PictureWidthKeepsTheAspectWithinLimits) {
  auto cell = show<ChatViewImageCell>(media<QVImageMessageBody>(kQVMessageStateReceived));
  struct Case {
    double w, h, picture;
  };
  // The height is fixed at 120 and the width follows the aspect, kept between 70 and 200: 400x300
  // gives 160, 100x400 would give 30 and becomes 70, 1000x100 would give 1200 and becomes 200.
  for (const Case c : {Case{400, 300, 160}, Case{100, 400, 70}, Case{1000, 100, 200}}) {
    cell->getImageWithwidth(c.w, c.h);
    EXPECT_EQ(cell->displayImage().frame(), (Rect{{15, 5}, {c.picture, 120}}));
    EXPECT_EQ(cell->bubbleView().frame(), (Rect{{60, 10}, {c.picture + 20, 130}}));
  }
}

TEST_F(MediaBubble, OwnGifPictureDecodesOffTheMainThreadAndShowsTheFlag) {
  const auto png = ui::Image::filled(ui::Color::red(), {240, 120})->pngData();
  // The bytes are a PNG, so the flag can only come from the file name, and an ending in capitals
  // counts too.
  auto cell = show<ChatViewImageCell>(media<QVImageMessageBody>(kQVMessageStateSent, cacheFile("anim.GIF", png)));
  EXPECT_EQ(cell->displayImage().frame().width(), 120) << "the square placeholder until the picture is decoded";
  h.runUntilIdle();
  // At a height of 120 the picture would be 240 wide and is held to 200. The flag is centred on
  // that size: (200 - 50) / 2 = 75 and (120 - 50) / 2 = 35.
  EXPECT_EQ(cell->displayImage().frame(), (Rect{{5, 5}, {200, 120}}));
  EXPECT_EQ(cell->bubbleView().frame(), (Rect{{40, 10}, {220, 130}}));
  EXPECT_FALSE(cell->gifFlagImage().isHidden());
  EXPECT_EQ(cell->gifFlagImage().frame(), (Rect{{75, 35}, {50, 50}}));
}

TEST_F(MediaBubble, ReceivedReadOncePictureOpensOnceAndIsThenGone) {
  const std::string path = cacheFile("secret.jpg", ui::Image::filled(ui::Color::red(), {10, 10})->jpegData(0.6));
  auto message = media<QVImageMessageBody>(kQVMessageStateReceived, path, 2);
  // This user data marks a message as read-once. The message also goes into the store, because the
  // test later checks that its stored path was emptied.
  message->setUserData("fireMessage");
  helper->addNewMessage(message, kPeer);
  auto cell = show<ChatViewImageCell>(message);
  EXPECT_EQ(cell->displayImage().image()->name(), "chat_snapchat_unread");

  ASSERT_TRUE(h.tap(bubbleOf(*cell)));
  ASSERT_EQ(host->events.size(), 1u);
  EXPECT_EQ(host->events[0].name, "KResponderCustomChatViewImageCellBubbleViewEvent");
  EXPECT_TRUE(foundation::UserDefaults::standard().boolFor("readOnce.1456797600000|7"));
  EXPECT_TRUE(foundation::UserDefaults::standard().object("1456797600000|7").is_null())
      << "the sender-made id names no setting of its own";
  h.advance(1);
  EXPECT_FALSE(foundation::files::exists(path));
  const auto stored = helper->getAllMessagesOfSessionId(kPeer);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(std::static_pointer_cast<QVFileMessageBody>(stored[0]->messageBody())->localPath(), "");

  ASSERT_TRUE(h.tap(bubbleOf(*cell)));
  EXPECT_EQ(host->events.size(), 1u) << "an opened read-once picture does not open again";
  // A new layout makes the cell choose its picture again, now that the message is marked as
  // opened.
  cell->setNeedsLayout();
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->displayImage().image()->name(), "chat_snapchat_readed");

  auto own = media<QVImageMessageBody>(kQVMessageStateSent);
  // Without an id of its own this message would share the opened mark of the one above. Own
  // read-once pictures open on each tap, so 1 + 2 events make 3.
  own->setMessageId("own-1");
  own->setUserData("fireMessage");
  auto ownCell = show<ChatViewImageCell>(own);
  ASSERT_TRUE(h.tap(bubbleOf(*ownCell)));
  ASSERT_TRUE(h.tap(bubbleOf(*ownCell)));
  EXPECT_EQ(host->events.size(), 3u);
}

TEST_F(MediaBubble, VoiceWidthGrowsWithTheClip) {
  struct Case {
    int64_t seconds;
    double width;
  };
  // From 2 to 10 seconds each second adds 9 to a width of 80, then each further full ten seconds
  // adds 9: 25 seconds give 80 + 72 + 9 = 161. From 60 seconds on it is 200, and a length of 0
  // gives 140.
  for (const Case c : {Case{0, 140}, Case{1, 80}, Case{2, 80}, Case{3, 89}, Case{9, 143}, Case{10, 152},
                       Case{25, 161}, Case{59, 188}, Case{60, 200}, Case{75, 200}}) {
    EXPECT_EQ(ChatViewVoiceCell::getWidthWithTime(c.seconds), c.width) << c.seconds;
  }
}

TEST_F(MediaBubble, ReceivedVoiceBlinksUntilItsClipArrives) {
  for (const char* name : {"playback_left_icon_01", "playback_left_icon_02", "playback_left_icon_03"}) {
    foundation::Bundle::main().registerImage(name, 26, 29);
  }
  auto message = media<QVVoiceMessageBody>(kQVMessageStateReceived);
  auto cell = show<ChatViewVoiceCell>(message);
  EXPECT_EQ(cell->bubbleView().frame(), (Rect{{60, 10}, {140, 45}}));
  EXPECT_TRUE(cell->lengthLabel().isHidden());
  EXPECT_TRUE(cell->voicePlayImgView().isHidden());
  ASSERT_TRUE(cell->downloadingImg());
  EXPECT_TRUE(cell->downloadingImg()->isAnimating());
  EXPECT_EQ(cell->downloadingImg()->animationImages().size(), 2u);

  auto body = std::static_pointer_cast<QVVoiceMessageBody>(message->messageBody());
  // The bytes are no audio, so the length comes from the file size: 6500 bytes count as 10
  // seconds, and the 700 bytes of the next test as 1.
  body->setLocalPath(cacheFile("clip.amr", std::string(6500, 'a')));
  body->setMediaDownloadStatus(2);
  QVMessageFlags::setVoicePlayingFlag(*message, true);
  cell->bubbleViewWithData(message);
  cell->layoutIfNeeded();
  EXPECT_EQ(body->duration(), 10);
  EXPECT_EQ(cell->lengthLabel().text(), "10″");
  EXPECT_EQ(cell->bubbleView().frame(), (Rect{{60, 10}, {152, 45}}));
  // The length stands 3 points to the right of the bubble: 60 + 152 + 3 = 215.
  EXPECT_EQ(cell->lengthLabel().frame(), (Rect{{215, 25}, {30, 15}}));
  EXPECT_FALSE(cell->voicePlayImgView().isHidden());
  EXPECT_FALSE(cell->downloadingImg()->isAnimating());
  EXPECT_TRUE(cell->voicePlayImgView().isAnimating());
}

TEST_F(MediaBubble, OwnShortVoiceClipIsNarrow) {
  auto cell = show<ChatViewVoiceCell>(media<QVVoiceMessageBody>(kQVMessageStateSent, cacheFile("own.amr", std::string(700, 'a'))));
  // Own bubbles end at x 260, here 180 + 80, and grow to the left. The length label stands before
  // them, at 180 - 30 = 150.
  EXPECT_EQ(cell->bubbleView().frame(), (Rect{{180, 10}, {80, 45}}));
  EXPECT_EQ(cell->voicePlayImgView().frame(), (Rect{{34, 8}, {26, 29}}));
  EXPECT_EQ(cell->lengthLabel().frame(), (Rect{{150, 25}, {30, 15}}));
  EXPECT_EQ(cell->lengthLabel().text(), "1″");
}

TEST_F(MediaBubble, ReceivedVideoShowsItsSizeOnceTheThumbnailLoaded) {
  auto message = media<QVVideoMessageBody>(kQVMessageStateReceived);
  auto body = std::static_pointer_cast<QVVideoMessageBody>(message->messageBody());
  body->setThumbnailRemotePath("http://img.velqo.cn/v.png");
  // 5767168 / (1024 * 1024) = 5.5, the size shown further down.
  body->setFileLength(5767168);
  auto cell = show<ChatViewVideoCell>(message);
  EXPECT_EQ(cell->bubbleView().frame(), (Rect{{60, 10}, {110, 130}}));
  // The button is centred on the 90x120 picture at (15, 5): 15 + 27.5 and 5 + 42.5, both rounded
  // down.
  EXPECT_EQ(cell->playBtn().frame(), (Rect{{42, 47}, {35, 35}}));
  EXPECT_EQ(cell->fileSizeLabel().frame(), (Rect{{15, 110}, {50, 15}}));
  auto call = h.http().expect("http://img.velqo.cn/v.png");
  ASSERT_TRUE(call);
  call.respond(200, {{"Content-Type", "image/png"}}, ui::Image::filled(ui::Color::red(), {90, 120})->pngData());
  h.runUntilIdle();
  EXPECT_EQ(cell->fileSizeLabel().text(), "5.5M");

  ASSERT_TRUE(h.tapAt(bubbleOf(*cell), {100, 10}));
  EXPECT_TRUE(host->events.empty()) << "only the play button plays";
  ASSERT_TRUE(h.tap(cell->playBtn().self<ui::View>()));
  ASSERT_EQ(host->events.size(), 1u);
  EXPECT_EQ(host->events[0].name, "KResponderCustomChatViewVideoCellBubbleViewEvent");
}

TEST_F(MediaBubble, VideoThumbnailIsTakenOnceAndStoredBesideTheVideo) {
  const std::string video = foundation::files::cachesDir() + "/clip.mp4";
  // Turned upright, the 640x480 movie is 480x640, and its thumbnail is scaled by 0.75 to 360x480.
  // The colours are sampled in the middle of a quarter, such as (90, 120).
  ASSERT_TRUE(testmovie::writeMovie(video, {.width = 640, .height = 480, .frames = 2, .quarterTurn = true}));
  auto first = ChatViewVideoCell::getVideoImage(video);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), (ui::Size{360, 480}));
  // Upright: turned a quarter clockwise, the movie's left quarters are on top.
  EXPECT_TRUE(testmovie::showsColour(*first, 90, 120, testmovie::kBottomLeft));
  EXPECT_TRUE(testmovie::showsColour(*first, 270, 120, testmovie::kTopLeft));
  EXPECT_TRUE(testmovie::showsColour(*first, 270, 360, testmovie::kTopRight));
  ASSERT_TRUE(foundation::files::exists(foundation::files::cachesDir() + "/clip.jpg"));
  auto again = ChatViewVideoCell::getVideoImage(video);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->size(), (ui::Size{360, 480}));
  EXPECT_TRUE(testmovie::showsColour(*again, 90, 120, testmovie::kBottomLeft)) << "read back from the stored JPEG";

  // A file that is no movie gives no thumbnail and must not leave a JPEG behind for later calls to
  // find.
  EXPECT_FALSE(ChatViewVideoCell::getVideoImage(cacheFile("notes.txt", "plain words")));
  EXPECT_FALSE(foundation::files::exists(foundation::files::cachesDir() + "/notes.jpg"));
}

}  // namespace

/*
 * Exercises the user's own profile page: what it loads, how its rows show it, and what choosing a
 * row sets off. Tests find rows by title through pathOf, so most of them don't depend on a row's
 * position. Voice and head picture changes take two steps, an upload whose answer gives a path and
 * then a profile update that carries it. The loopback handlers record both steps, and the tests
 * compare them with what was recorded or photographed.
 */
#include "app/account/profile/SelfCenterVC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "app/account/profile/CenterSelfCell.h"
#include "app/account/profile/EditInfoVC.h"
#include "app/account/profile/RealCertificationVC.h"
#include "app/account/profile/RecordVoiceView.h"
#include "demo/appserver/account/AlbumHandlers.h"
#include "demo/appserver/account/SelfCentreHandlers.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/files.h"
#include "platform/media/audio_queue.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/image_codec.h"
#include "platform/ui/media_library.h"
#include "tests/app/account/mp3_reader.h"
#include "tests/app/account/profile_fixture.h"

namespace {

using demo::AlbumHandlers;
using demo::SelfCentreHandlers;
using foundation::Value;

// albums answers the album request and picture uploads, selfCentre the voice uploads.
class SelfCentre : public ProfileScreens {
 protected:
  void SetUp() override {
    ProfileScreens::SetUp();
    if (HasFatalFailure()) return;
    albums = AlbumHandlers::install(*loopback, "500");
    selfCentre = SelfCentreHandlers::install(*loopback);
  }
  // Removes the simulated microphone one of the tests installs, so that it doesn't reach later
  // tests.
  void TearDown() override { media::AudioInputQueue::resetForTest(); }

  // Returns once the requests made on opening are answered, so the rows can be read right away.
  std::shared_ptr<SelfCenterVC> open() {
    auto screen = push(foundation::make<SelfCenterVC>());
    settle();
    h.runUntilIdle();
    return screen;
  }

  // The row's index path by its title.
  ui::IndexPath pathOf(const SelfCenterVC& screen, const std::string& title) {
    const auto& sections = screen.sections();
    for (std::size_t s = 0; s < sections.size(); ++s) {
      for (std::size_t r = 0; r < sections[s].size(); ++r) {
        if (sections[s][r] == title) return {static_cast<int>(s), static_cast<int>(r)};
      }
    }
    // The failure is recorded without ending the test; the first row is returned so that the
    // caller still has a path to use.
    ADD_FAILURE() << "no row " << title;
    return {0, 0};
  }

  std::shared_ptr<CenterSelfCell> cellOf(SelfCenterVC& screen, const std::string& title) {
    return std::dynamic_pointer_cast<CenterSelfCell>(h.cell(screen.tableView(), pathOf(screen, title)));
  }

  // Waits for the requests a row may set off as well as for what its answer sets off in turn.
  void selectRow(SelfCenterVC& screen, const std::string& title) {
    h.select(screen.tableView(), pathOf(screen, title));
    settle();
    h.runUntilIdle();
  }

  std::shared_ptr<AlbumHandlers> albums;
  std::shared_ptr<SelfCentreHandlers> selfCentre;
};

TEST_F(SelfCentre, LoadsTheProfileWithOnlyTheCommonFieldsFirstAndShowsIt) {
  // Scripted before the page opens, because opening it asks for the album. The reply says result 0
  // and still carries one photo.
  albums->scriptNext(AlbumHandlers::kAlbumPath, demo::ServerReply::json(
                                                    {{"result", 0}, {"images", {AlbumHandlers::photoRecord("a.jpg", 1)}}}));
  auto screen = open();
  const auto first = received(kMyInfoPath);
  ASSERT_FALSE(first.empty());
  // Looks at the very first profile request alone; later ones may differ.
  auto params = first[0].paramValues();
  for (const char* key : {"appid", "version", "time"}) params.erase(key);
  EXPECT_TRUE(params.empty()) << params.dump();
  ASSERT_TRUE(screen->albumModel());
  EXPECT_EQ(screen->albumModel()->images().size(), 1u) << "the album is taken whatever its result";

  // The one place that pins a row by its position.
  EXPECT_EQ(screen->sections()[3][2], "魅力等级");
  EXPECT_EQ(cellOf(*screen, "昵称")->labelDetails()->text(), "小红");
  EXPECT_EQ(cellOf(*screen, "性别")->labelDetails()->text(), "女");
  EXPECT_EQ(cellOf(*screen, "性别")->accessoryType(), ui::TableViewCellAccessoryType::None);
  EXPECT_EQ(cellOf(*screen, "ID")->labelDetails()->text(), "500");
  EXPECT_EQ(screen->labelState()->text(), "未设置");
  EXPECT_FALSE(cellOf(*screen, "魅力等级")->charmView()->isHidden());
}

// The three states lead three ways: 0 opens the certification screen, 2 shows the notice that it
// is under review, and 1 does neither and loses the arrow.
TEST_F(SelfCentre, CertificationRoutesByItsState) {
  struct Case {
    int state;
    bool pushes;
    bool toast;
    ui::TableViewCellAccessoryType accessory;
  } cases[] = {{0, true, false, ui::TableViewCellAccessoryType::DisclosureIndicator},
               {2, false, true, ui::TableViewCellAccessoryType::DisclosureIndicator},
               {1, false, false, ui::TableViewCellAccessoryType::None}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    auto own = profiles->ownProfile();
    own["is_authened"] = c.state;
    // The state has to reach the server before open(), since the page takes it from the profile it
    // loads.
    profiles->setOwnProfile(own);
    auto screen = open();
    EXPECT_EQ(cellOf(*screen, "身份认证")->accessoryType(), c.accessory);
    selectRow(*screen, "身份认证");
    // Long enough for a push to show on the stack, short enough for the toast to be still visible.
    h.advance(0.4);
    EXPECT_EQ(std::dynamic_pointer_cast<RealCertificationVC>(h.top()) != nullptr, c.pushes);
    EXPECT_EQ(h.overlays().showing(SelfCenterVC::kUnderReviewText), c.toast);
    // Each case starts again from the same stack, and the second that follows clears the toast
    // away.
    stack->popToViewController(below.get(), false);
    h.advance(1);
  }
}

TEST_F(SelfCentre, TheShownBirthdaySendsNothingAnotherOneUpdatesAndAsksTwice) {
  auto screen = open();
  // Opening the page has already asked for the profile, so the requests after the change are
  // counted from here.
  const std::size_t before = received(kMyInfoPath).size();
  // This is the date the page already shows, so it counts as no change.
  screen->reloadDate("1995-05-05");
  settle();
  EXPECT_TRUE(updates().empty());
  EXPECT_EQ(cellOf(*screen, "出生日期")->labelDetails()->text(), "1995-05-05");

  selectRow(*screen, "出生日期");
  ASSERT_TRUE(screen->datePicker()->isShown());
  screen->datePicker()->picker()->simulateSelection(*foundation::DateFormatter("yyyy-MM-dd").date("1996-06-06"));
  h.tap(screen->datePicker()->btnSure());
  settle();
  h.runUntilIdle();
  // The update's answer leads to further profile requests, so a second wait is needed before they
  // can be counted.
  settle();
  ASSERT_EQ(updates().size(), 1u);
  EXPECT_EQ(updates()[0]["birthday"], "1996-06-06");
  EXPECT_EQ(received(kMyInfoPath).size(), before + 2) << "one through the notice, one direct";
  EXPECT_EQ(cellOf(*screen, "出生日期")->labelDetails()->text(), "1996-06-06");
}

TEST_F(SelfCentre, ARecordedVoiceIsUploadedAsMp3WithItsSecondsAndSaved) {
  media::AudioInputQueue::setSourceForTest([phase = 0.0](std::int16_t* samples, std::size_t count) mutable {
    // The value is of no matter here; it just has to be sound instead of silence.
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>(5000 * std::sin(phase += 0.2));
  });
  auto screen = open();
  selectRow(*screen, "语音签名");
  auto recorder = std::dynamic_pointer_cast<RecordVoiceView>(
      ui::Application::shared().keyWindow()->viewWithTag(RecordVoiceView::kOverlayTag));
  ASSERT_TRUE(recorder);
  recorder->btnDown()->sendActions(ui::ControlEvent::TouchDown);
  // Ticks fall at 0, 1 and 2 s, so 2.5 s of recording are reported as 3 seconds.
  h.advance(2.5);
  recorder->btnDown()->sendActions(ui::ControlEvent::TouchUpInside);
  h.tap(recorder->btnSave());
  settle();
  h.runUntilIdle();
  settle();
  const auto voices = selfCentre->voices();
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_EQ(voices[0].duration, "3");
  // What was uploaded is the converted MP3, byte for byte, and not the raw recording.
  EXPECT_EQ(voices[0].bytes, foundation::files::read(RecordVoiceView::mp3FilePath()).value_or(""));
  ASSERT_EQ(updates().size(), 1u);
  // The path comes from the upload's answer, so the update can't have been sent before it. The
  // nickname goes along although it didn't change.
  EXPECT_EQ(updates()[0]["audio_sign"], "voice/1.mp3");
  EXPECT_EQ(updates()[0]["nick_name"], "小红");
}

TEST_F(SelfCentre, ANewHeadImageIsUploadedThenSavedAndTheTextRowsOpenTheirEditor) {
  auto screen = open();
  const std::string path = h.sandboxRoot() + "/head.jpg";
  std::ofstream(path, std::ios::binary) << ui::ImageCodec::encodeJpeg(ui::Bitmap(40, 40, ui::Color::red()), 0.9);
  ui::MediaLibrary::shared()->queueCameraPhoto(path);
  selectRow(*screen, "头像");
  ASSERT_TRUE(screen->headSheet() && screen->headSheet()->isVisible());
  // The camera is chosen by its position here, the first button of the sheet.
  screen->headSheet()->simulateClick(0);
  auto camera = std::dynamic_pointer_cast<ui::ImagePickerController>(h.presented());
  ASSERT_TRUE(camera);
  ASSERT_TRUE(camera->takePicture());
  h.advance(ui::ViewController::kPresentDuration);
  settle();
  h.runUntilIdle();
  settle();
  EXPECT_EQ(albums->uploadedTypes(), std::vector<std::string>{"1"});
  ASSERT_EQ(updates().size(), 1u);
  // As with the voice, the saved value is the path the upload returned.
  EXPECT_EQ(updates()[0]["head_image"], "album/1.jpg");

  selectRow(*screen, "个人签名");
  h.advance(1);
  auto editor = std::dynamic_pointer_cast<EditInfoVC>(h.top());
  ASSERT_TRUE(editor);
  // The editor is handed both the row's title and its present text.
  EXPECT_EQ(editor->strTitle(), "个人签名");
  EXPECT_EQ(editor->strValue(), "你好");
}

}  // namespace

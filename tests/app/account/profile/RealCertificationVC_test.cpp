/*
 * Follows a certification photo from the camera through its upload to the application that refers
 * to it. The quick button opens the camera, the upload's answer gives imgLink, and the sure button
 * submits that link. A failed upload still leads to the panel with the two buttons, with an empty
 * link, so the server is the one to turn the application down. Cancelling the camera changes
 * nothing.
 */
#include "app/account/profile/RealCertificationVC.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/shell/AppGeneral.h"
#include "demo/appserver/account/AlbumHandlers.h"
#include "demo/appserver/account/SelfCentreHandlers.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/image_codec.h"
#include "platform/ui/media_library.h"
#include "platform/ui/screen.h"
#include "tests/app/account/profile_fixture.h"

namespace {

using demo::AlbumHandlers;
using demo::SelfCentreHandlers;

// Installs two sets of handlers on one loopback: albums takes the uploads, selfCentre takes the
// applications.
class Certification : public ProfileScreens {
 protected:
  void SetUp() override {
    ProfileScreens::SetUp();
    if (HasFatalFailure()) return;
    albums = AlbumHandlers::install(*loopback, "500");
    selfCentre = SelfCentreHandlers::install(*loopback);
  }

  std::string writeJpeg(const std::string& name) {
    const std::string path = h.sandboxRoot() + "/" + name;
    std::ofstream(path, std::ios::binary) << ui::ImageCodec::encodeJpeg(ui::Bitmap(48, 32, ui::Color::red()), 0.9);
    return path;
  }

  // Takes a photo with the camera the button opens and waits for its upload.
  void takePhoto(const std::shared_ptr<ui::Button>& button) {
    // Queued before the button is tapped, so the picture is ready when the camera takes it.
    ui::MediaLibrary::shared()->queueCameraPhoto(writeJpeg("me.jpg"));
    ASSERT_TRUE(h.tap(button));
    auto camera = std::dynamic_pointer_cast<ui::ImagePickerController>(h.presented());
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->sourceType(), ui::ImagePickerSourceType::Camera);
    EXPECT_TRUE(camera->allowsEditing());
    ASSERT_TRUE(camera->takePicture());
    h.advance(ui::ViewController::kPresentDuration);
    settle();
  }

  std::shared_ptr<AlbumHandlers> albums;
  std::shared_ptr<SelfCentreHandlers> selfCentre;
};

TEST_F(Certification, OnANarrowScreenThePhotoAndTheButtonsTakeTheirMeasures) {
  auto screen = push(foundation::make<RealCertificationVC>());
  EXPECT_EQ(screen->imgCert()->frame().width(), 260);
  // The height keeps the proportions 371.5 to 191.5, which for a width of 260 gives about 134.02,
  // hence the tolerance.
  EXPECT_NEAR(screen->imgCert()->frame().height(), 260 / 371.5 * 191.5, 1e-9);
  EXPECT_EQ(screen->btnAgain()->frame().width(), 125);
  EXPECT_EQ(screen->btnSure()->frame().minX(), 145);
  // Both occupy the same place, so one of the two has to be hidden.
  EXPECT_EQ(screen->btnQuick()->frame(), screen->buttonPanel()->frame());
  EXPECT_TRUE(screen->buttonPanel()->isHidden());
}

TEST_F(Certification, APhotoIsUploadedAsTypeFourAtFullQualityAndItsPathApplied) {
  auto screen = push(foundation::make<RealCertificationVC>());
  takePhoto(screen->btnQuick());
  EXPECT_TRUE(screen->btnQuick()->isHidden());
  EXPECT_FALSE(screen->buttonPanel()->isHidden());
  ASSERT_EQ(albums->uploadedTypes(), std::vector<std::string>{"4"});
  // Encoding the shown image again at quality 1.0 must give the very bytes that were uploaded; any
  // lower quality on the way would differ.
  EXPECT_EQ(albums->uploadedImages()[0], screen->imgCert()->image()->jpegData(1.0));
  EXPECT_EQ(screen->imgLink(), "album/1.jpg");

  // Cleared so that the count below covers the submission alone.
  h.notifications().clear();
  ASSERT_TRUE(h.tap(screen->btnSure()));
  settle();
  EXPECT_EQ(selfCentre->applications(), std::vector<std::string>{"album/1.jpg"});
  EXPECT_EQ(posted(kNotificationGetUserInfo).size(), 1u);
  EXPECT_EQ(h.alert().message(), RealCertificationVC::kAppliedText);
  // The alert is left open on purpose; the delay plus the pop transition must be enough.
  h.advance(RealCertificationVC::kLeaveDelay + ui::NavigationController::kTransitionDuration);
  EXPECT_EQ(h.top(), below) << "the screen leaves whether or not the alert was dismissed";
}

TEST_F(Certification, AFailedUploadShowsTheDefaultAndSubmittingSendsNoImage) {
  auto screen = push(foundation::make<RealCertificationVC>());
  // Scripted for the next upload only, so the later retake gets the normal answer.
  albums->scriptNext(AlbumHandlers::kUploadPath, demo::ServerReply::json({{"result", 0}, {"msg", "失败"}}));
  takePhoto(screen->btnQuick());
  EXPECT_TRUE(h.exists(testkit::byImage("realcert_default")));
  EXPECT_EQ(screen->imgLink(), "");
  EXPECT_FALSE(screen->buttonPanel()->isHidden());

  ASSERT_TRUE(h.tap(screen->btnSure()));
  settle();
  const auto sent = received(SelfCentreHandlers::kCertificationPath);
  ASSERT_EQ(sent.size(), 1u);
  // An empty link is left out of the request, not sent as an empty string.
  EXPECT_FALSE(sent[0].has("image"));
  EXPECT_EQ(h.alert().message(), SelfCentreHandlers::kNoPhotoText);
  h.alert().click(RealCertificationVC::kAlertButton);
  h.advance(1);
  // After a refusal the screen stays, so the user can take another photo.
  EXPECT_EQ(h.top(), screen);

  // Another photo, uploaded this time, replaces the link.
  takePhoto(screen->btnAgain());
  // The failed upload used up no number: the first stored picture is still 1.
  EXPECT_EQ(screen->imgLink(), "album/1.jpg");
}

TEST_F(Certification, CancellingTheCameraLeavesTheEmptyState) {
  auto screen = push(foundation::make<RealCertificationVC>());
  ASSERT_TRUE(h.tap(screen->btnQuick()));
  auto camera = std::dynamic_pointer_cast<ui::ImagePickerController>(h.presented());
  ASSERT_TRUE(camera);
  camera->cancel();
  h.advance(ui::ViewController::kPresentDuration);
  EXPECT_FALSE(h.presented());
  EXPECT_FALSE(screen->btnQuick()->isHidden());
  EXPECT_TRUE(screen->buttonPanel()->isHidden());
}

}  // namespace

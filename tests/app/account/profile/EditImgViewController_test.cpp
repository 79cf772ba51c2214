/*
 * Exercises the album editor from adding photos to saving, against a loopback server that stores
 * uploads and numbers their paths. A test opens the editor on existing photos, adds more through
 * the action sheet and a library or camera picker, and lets the uploads answer. Photos appear in
 * the strip at once and receive a path when their upload succeeds; the saved value is those paths
 * joined by bars in strip order. While a photo lacks its path the save is refused. Held and
 * scripted server answers fix the order of events, and the full-screen browser is used to delete
 * photos.
 */
#include "app/account/profile/EditImgViewController.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/account/photos/DDNavBrowserViewController.h"
#include "demo/appserver/account/AlbumHandlers.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/asset_picker_controller.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/image_codec.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/media_library.h"
#include "tests/app/account/profile_fixture.h"

namespace {

using demo::AlbumHandlers;

constexpr const char* kStillUploading = EditImgViewController::kStillUploading;

// The album editor of the logged-in user against the loopback server, with a photo library of
// six JPEG files.
class AlbumEditing : public ProfileScreens {
 protected:
  void SetUp() override {
    ProfileScreens::SetUp();
    // Stops after a fatal failure in the base set-up, which would otherwise leave the lines below
    // without a server.
    if (HasFatalFailure()) return;
    // Stores the album under user "500", the same key the tests read it back with.
    albums = AlbumHandlers::install(*loopback, "500");
    std::vector<std::string> files;
    for (int i = 1; i <= 6; ++i) files.push_back(writeJpeg("library" + std::to_string(i) + ".jpg", 40 + i, 30));
    ui::MediaLibrary::shared()->setPhotoFiles(files);
  }

  std::string writeJpeg(const std::string& name, int width, int height) {
    const std::string path = h.sandboxRoot() + "/" + name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when its path is returned.
    std::ofstream(path, std::ios::binary) << ui::ImageCodec::encodeJpeg(ui::Bitmap(width, height, ui::Color::red()), 0.9);
    return path;
  }

  // The editor open on an album of `count` photos "old/<i>.jpg".
  std::shared_ptr<EditImgViewController> openEditor(int count) {
    std::vector<std::shared_ptr<AlbumImages>> album;
    for (int i = 1; i <= count; ++i) {
      // Album entries are built from the server's own record form, so they look like photos that
      // were uploaded earlier and already have a path.
      album.push_back(AlbumImages::modelObjectWithDictionary(
          AlbumHandlers::photoRecord("old/" + std::to_string(i) + ".jpg", i)));
    }
    auto editor = foundation::make<EditImgViewController>();
    editor->setMuArray(album);
    // strip(), images() and the tap helpers go through editor_, so openEditor has to run before
    // them.
    editor_ = push(editor);
    return editor;
  }

  AppendImgView& strip() { return *editor_->appendView(); }
  std::string images() { return foundation::textOf(editor_->dicParameter()["images"]); }

  // Taps the cell at that index, bringing it into view first: with 20 photos the last cells lie
  // below the visible area.
  void tapCell(int index) {
    auto button = strip().cellButton(index);
    ASSERT_TRUE(button);
    const auto& scroll = editor_->scroView();
    // The cell's frame is relative to the strip. Adding the strip's top converts it to the scroll
    // view's coordinates.
    scroll->scrollRectToVisible(button->superview()->frame().offsetBy(0, strip().frame().minY()), false);
    ASSERT_TRUE(h.tap(button));
  }
  // The add cell stands behind the photos, so it is the last one counted.
  void tapAdd() { tapCell(strip().count() - 1); }

  // Taps the add cell and that choice of the sheet; true when the sheet came.
  bool choose(const char* choice) {
    tapAdd();
    auto sheet = strip().sheet();
    if (!sheet || !sheet->isVisible()) return false;
    EXPECT_EQ(sheet->buttonTitle(sheet->cancelButtonIndex()), "取消");
    sheet->simulateClick(sheet->buttonIndex(choice));
    // Waits out the presentation, so that the picker can be read from h.presented() right after
    // this returns.
    h.advance(ui::ViewController::kPresentDuration);
    return true;
  }

  // Picks the library photos at those positions; false when the picker refused.
  bool pickFromLibrary(const std::vector<size_t>& positions) {
    // False can also mean that the sheet or the picker never came, for instance when the album is
    // full.
    if (!choose(AppendImgView::kChoosePhotos)) return false;
    auto picker = std::dynamic_pointer_cast<ui::AssetPickerController>(h.presented());
    if (!picker) return false;
    picker_ = picker;
    const bool chosen = picker->choose(positions);
    // Time for the picker to go away again. The uploads may still be running when this returns; a
    // test that needs their paths calls settle().
    h.advance(ui::ViewController::kPresentDuration);
    return chosen;
  }

  // Taps save and waits for its answer.
  void save() {
    h.tap(barButton());
    settle();
  }

  std::shared_ptr<ui::View> barButton() { return h.find(testkit::byText(EditImgViewController::kSave)); }

  // Lists the "images" value of each save the server received, in order. An empty vector means no
  // save arrived, whereas a vector holding "" means an empty album was saved.
  std::vector<std::string> savedLists() const {
    std::vector<std::string> sent;
    for (const auto& request : received(AlbumHandlers::kSaveAlbumPath)) sent.push_back(request.param("images"));
    return sent;
  }

  // On a photo's cell a tap opens the browser instead of the sheet. Gives null if something else,
  // or nothing, was presented.
  std::shared_ptr<DDNavBrowserViewController> openBrowserAt(int cell) {
    tapCell(cell);
    h.advance(ui::ViewController::kPresentDuration);
    return std::dynamic_pointer_cast<DDNavBrowserViewController>(h.presented());
  }

  std::shared_ptr<AlbumHandlers> albums;
  std::shared_ptr<EditImgViewController> editor_;
  std::shared_ptr<ui::AssetPickerController> picker_;
};

TEST_F(AlbumEditing, AStripWithoutAListHoldsTheAddCellAndReportsTheEmptyList) {
  std::vector<std::string> reported;
  // Creates the strip without an editor, so its own limit of 8 and the visible hint apply; inside
  // the editor the limit is 24 and the hint is hidden.
  auto strip = AppendImgView::initBaseArray({}, below, [&](const std::string& paths) { reported.push_back(paths); });
  EXPECT_EQ(reported, (std::vector<std::string>{""}));
  EXPECT_EQ(strip->count(), 1);
  EXPECT_EQ(strip->imgCount(), 0);
  EXPECT_EQ(strip->limitCount(), 8);
  EXPECT_EQ(strip->labelTitle()->text(), "添加图片（限8张以内）");
  struct Rows {
    int photos;
    double height;
  };
  // Cells of 65 x 85, four a row, below the 40-pt hint.
  for (const Rows rows : {Rows{0, 135}, Rows{3, 135}, Rows{4, 220}, Rows{8, 305}}) {
    // The add cell takes a place as well. Three photos fill one row of four, four photos need a
    // second row, 135 + 85 = 220, and eight make nine cells in three rows, 135 + 2 * 85 = 305.
    std::vector<std::shared_ptr<AlbumImages>> album;
    for (int i = 1; i <= rows.photos; ++i) {
      album.push_back(AlbumImages::modelObjectWithDictionary(AlbumHandlers::photoRecord("p" + std::to_string(i), i)));
    }
    strip->setUpDataArray(album);
    EXPECT_EQ(strip->frame().height(), rows.height) << rows.photos << " photos";
  }
  EXPECT_EQ(reported.back(), "p1|p2|p3|p4|p5|p6|p7|p8") << "joined without a trailing bar";
  // The strip's own string ends with a bar, unlike the value it reports.
  EXPECT_EQ(strip->strImglist(), "p1|p2|p3|p4|p5|p6|p7|p8|");
  // Its top is the 40-pt hint plus one row: 40 + 85 = 125.
  EXPECT_EQ(strip->cellButton(5)->superview()->frame(), (ui::Rect{90, 125, 65, 85})) << "sixth cell, second row";
}

TEST_F(AlbumEditing, TwentyPhotosLeaveRoomForFourMoreThenTheLimitAlert) {
  openEditor(20);
  EXPECT_EQ(strip().limitCount(), 24);
  EXPECT_TRUE(strip().labelTitle()->isHidden());
  EXPECT_EQ(strip().frame().minY(), 64);
  ASSERT_TRUE(choose(AppendImgView::kChoosePhotos));
  auto picker = std::dynamic_pointer_cast<ui::AssetPickerController>(h.presented());
  ASSERT_TRUE(picker);
  // What is left of the limit: 24 - 20 = 4.
  EXPECT_EQ(picker->maximumNumberOfSelection(), 4);
  EXPECT_EQ(picker->assetsFilter(), ui::AssetsFilter::AllPhotos);
  EXPECT_FALSE(picker->choose({0, 1, 2, 3, 4})) << "the picker takes four at most";
  ASSERT_TRUE(picker->choose({0, 1, 2, 3}));
  h.advance(ui::ViewController::kPresentDuration);
  EXPECT_EQ(strip().imgCount(), 24) << "the photos show before their uploads end";
  settle();
  // One entry per upload, so this also proves that four uploads arrived.
  EXPECT_EQ(albums->uploadedTypes(), (std::vector<std::string>(4, "2")));
  const auto upload = received(AlbumHandlers::kUploadPath).at(0);
  ASSERT_TRUE(upload.file("file"));
  EXPECT_EQ(upload.file("file")->contentType, "image/jpeg");
  EXPECT_EQ(images().substr(0, 10), "old/1.jpg|");
  EXPECT_EQ(EditImgViewController::pathCount(images()), 24);

  // With 24 photos the add cell is still there, but tapping it brings the alert instead of the
  // sheet.
  tapAdd();
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().message(), "已达到最大上传个数，无法继续添加");
  h.alert().click("我知道了");
  // The sheet from the first choice may still exist, so the check is that none is visible.
  EXPECT_FALSE(strip().sheet() && strip().sheet()->isVisible());
}

TEST_F(AlbumEditing, ThreePhotosAtOnceUploadInParallelAndSaveInStripOrder) {
  openEditor(1);
  // Positions are picked out of order on purpose: the saved list has to follow the strip, not the
  // order in which uploads finish.
  ASSERT_TRUE(pickFromLibrary({2, 0, 1}));
  h.runUntilIdle();
  EXPECT_EQ(strip().count(), 5) << "three photos before the add cell";
  EXPECT_TRUE(strip().entries().back()->isAddSlot());
  settle();
  EXPECT_EQ(received(AlbumHandlers::kUploadPath).size(), 3u);
  // The server numbers the photos as their uploads arrive; the list keeps the strip's order.
  std::vector<std::string> paths;
  for (const auto& entry : strip().entries()) {
    // The add cell and photos without an answer have no path and are passed over.
    if (entry->path) paths.push_back(*entry->path);
  }
  // One old photo and three uploaded ones. The fatal check protects the indexing below.
  ASSERT_EQ(paths.size(), 4u);
  EXPECT_EQ(images(), paths[0] + "|" + paths[1] + "|" + paths[2] + "|" + paths[3]);
  save();
  EXPECT_EQ(savedLists(), (std::vector<std::string>{images()}));
  EXPECT_TRUE(h.overlays().everShowed("保存成功"));
  EXPECT_EQ(posted(kNotificationRefreshAlbum).size(), 1u);
  EXPECT_EQ(albums->album("500").size(), 4u);
  EXPECT_EQ(stack->topViewController(), editor_) << "until 0.3 s later";
  h.advance(0.3 + ui::NavigationController::kTransitionDuration);
  EXPECT_EQ(stack->topViewController(), below);
}

TEST_F(AlbumEditing, APhotoDeletedWhileAnEarlierUploadRunsTakesItsOwnPath) {
  openEditor(0);
  // Whichever upload reaches the server first waits; the other one answers.
  auto held = albums->holdNext(AlbumHandlers::kUploadPath);
  ASSERT_TRUE(pickFromLibrary({0, 1}));
  h.runUntilIdle();
  ASSERT_TRUE(held->waitArrived());
  settle(1);
  EXPECT_EQ(images(), "album/1.jpg") << "the photo answered first";
  // The arrival order of the two uploads is not fixed, so the test looks up which entry got the
  // path instead of assuming the first.
  const int answered = strip().entries()[0]->path ? 0 : 1;
  ASSERT_TRUE(strip().entries()[static_cast<size_t>(answered)]->path);

  h.tap(barButton());
  EXPECT_TRUE(h.overlays().showing(kStillUploading)) << "one path for two photos";
  EXPECT_TRUE(savedLists().empty());

  // Deletes the answered photo while the other upload is still held. The remaining photo moves to
  // another position, so a late answer matched by position instead of by photo would end up in the
  // wrong place.
  auto browser = openBrowserAt(answered);
  ASSERT_TRUE(browser);
  h.tap(browser->deleteButton());
  EXPECT_EQ(images(), "") << "the answered photo's path went with it";
  held->release();
  settle();
  EXPECT_EQ(images(), "album/2.jpg") << "the other photo keeps the path its upload answered";
  // Deleting left one photo, so the browser is still open and has to be closed by hand.
  h.tap(browser->backButton());
  h.advance(ui::ViewController::kPresentDuration);
  save();
  EXPECT_EQ(savedLists(), (std::vector<std::string>{"album/2.jpg"}));
}

TEST_F(AlbumEditing, AFailedUploadBlocksTheSaveUntilItsPhotoIsDeleted) {
  openEditor(1);
  // Result 0 counts as a failure even though the server answered.
  albums->scriptNext(AlbumHandlers::kUploadPath, demo::ServerReply::json({{"result", 0}, {"msg", "满了"}}));
  ASSERT_TRUE(pickFromLibrary({0}));
  h.runUntilIdle();
  settle();
  EXPECT_TRUE(h.overlays().everShowed("上传失败"));
  // The picture is replaced by a placeholder, but the entry stays in the strip without a path. Two
  // photos with one path keep the save blocked.
  EXPECT_EQ(strip().entries()[1]->image->name(), "upload.png");
  EXPECT_TRUE(strip().entries()[1]->isPickedImage()) << "it still counts";
  EXPECT_EQ(images(), "old/1.jpg");
  h.advance(3);

  h.tap(barButton());
  EXPECT_TRUE(h.overlays().showing(kStillUploading));
  EXPECT_TRUE(savedLists().empty());

  auto browser = openBrowserAt(1);
  ASSERT_TRUE(browser);
  // The browser counts the failed photo too, which is what makes it possible to delete it.
  EXPECT_EQ(browser->labelCurrent()->text(), "2/2");
  h.tap(browser->deleteButton());
  EXPECT_TRUE(browser->labelCurrent()->isHidden()) << "the album photo is left";
  h.tap(browser->backButton());
  h.advance(ui::ViewController::kPresentDuration);
  EXPECT_FALSE(h.presented());
  EXPECT_EQ(strip().count(), 2);
  save();
  EXPECT_EQ(savedLists(), (std::vector<std::string>{"old/1.jpg"}));
}

TEST_F(AlbumEditing, SavingBeforeTheUploadsAnswerIsRefused) {
  openEditor(0);
  auto held = albums->holdNext(AlbumHandlers::kUploadPath);
  // Here no path exists at all, in contrast to the cases where one photo out of two lacks its
  // path.
  ASSERT_TRUE(pickFromLibrary({0}));
  h.runUntilIdle();
  ASSERT_TRUE(held->waitArrived());
  h.tap(barButton());
  EXPECT_TRUE(h.overlays().showing(kStillUploading));
  held->release();
  settle();
  // The same save passes once the upload has answered and the number of paths equals the number of
  // photos.
  save();
  EXPECT_EQ(savedLists(), (std::vector<std::string>{"album/1.jpg"}));
}

TEST_F(AlbumEditing, TheBrowserDeletesWithoutAskingAndKeepsItsPlace) {
  openEditor(3);
  auto browser = openBrowserAt(2);
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->modalTransitionStyle(), ui::ModalTransitionStyle::CrossDissolve);
  EXPECT_EQ(browser->labelCurrent()->text(), "3/3");
  // Deleting the last page, index 2, moves back to index 1. Deleting index 0 further down keeps
  // index 0, which then shows the photo that followed.
  h.tap(browser->deleteButton());
  EXPECT_FALSE(h.alertShowing());
  EXPECT_EQ(browser->currentPage(), 1u) << "the new last page";
  EXPECT_EQ(browser->labelCurrent()->text(), "2/2");
  // The list shrinks with the deletion itself, while the browser is still open.
  EXPECT_EQ(images(), "old/1.jpg|old/2.jpg");

  ASSERT_TRUE(browser->pages()->simulateSwipe(ui::PageViewNavigationDirection::Reverse));
  EXPECT_EQ(browser->labelCurrent()->text(), "1/2");
  h.tap(browser->deleteButton());
  EXPECT_EQ(browser->currentPage(), 0u);
  EXPECT_TRUE(browser->labelCurrent()->isHidden()) << "one photo left";
  EXPECT_EQ(images(), "old/2.jpg");
  auto page = std::dynamic_pointer_cast<DDPhotoViewController>(browser->pages()->viewControllers().at(0));
  ASSERT_TRUE(page);
  // The browser loads the detail address of the record, not the short path that is saved.
  EXPECT_EQ(page->url(), AlbumHandlers::photoRecord("old/2.jpg", 2)["image_detail_path"]);

  // A single tap slides the bar away, the next brings it back.
  h.tap(page->photoView());
  EXPECT_EQ(browser->viewNav()->frame().minY(), -64);
  h.advance(0.23);
  h.tap(page->photoView());
  EXPECT_EQ(browser->viewNav()->frame().minY(), 0);

  // Deleting the only photo left closes the browser without a tap on back.
  h.tap(browser->deleteButton());
  h.advance(ui::ViewController::kPresentDuration);
  EXPECT_FALSE(h.presented());
  EXPECT_EQ(strip().count(), 1);
  EXPECT_EQ(images(), "");
  save();
  // An empty album may be saved: one request goes out, with an empty list.
  EXPECT_EQ(savedLists(), (std::vector<std::string>{""}));
}

TEST_F(AlbumEditing, ACameraPhotoIsTurnedUprightAndUploaded) {
  openEditor(0);
  // The file is 40 x 30 and marked as turned to the right, so upright it has to measure 30 x 40
  // with the orientation reset.
  ui::MediaLibrary::shared()->queueCameraPhoto(writeJpeg("shot.jpg", 40, 30), ui::ImageOrientation::Right);
  ASSERT_TRUE(choose(AppendImgView::kUseCamera));
  auto camera = std::dynamic_pointer_cast<ui::ImagePickerController>(h.presented());
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->sourceType(), ui::ImagePickerSourceType::Camera);
  EXPECT_FALSE(camera->allowsEditing());
  ASSERT_TRUE(camera->takePicture());
  h.advance(ui::ViewController::kPresentDuration);
  EXPECT_FALSE(h.presented());
  ASSERT_EQ(strip().imgCount(), 1);
  const auto& photo = strip().entries()[0]->image;
  EXPECT_EQ(photo->size(), (ui::Size{30, 40}));
  EXPECT_EQ(photo->imageOrientation(), ui::ImageOrientation::Up);
  settle();
  EXPECT_EQ(images(), "album/1.jpg");

  ASSERT_TRUE(choose(AppendImgView::kUseCamera));
  auto again = std::dynamic_pointer_cast<ui::ImagePickerController>(h.presented());
  ASSERT_TRUE(again);
  // Ends the picking with a movie and no image, the case in which the strip must stay as it is.
  again->finishPicking({ui::kMediaTypeMovie, nullptr, "file:///clip.mov"});
  h.advance(ui::ViewController::kPresentDuration);
  EXPECT_FALSE(h.presented());
  EXPECT_EQ(strip().imgCount(), 1) << "a movie adds nothing";

  ui::MediaLibrary::shared()->setCameraAvailable(false);
  // The sheet still offers the camera, so the choice itself succeeds; the picker is what fails to
  // appear.
  ASSERT_TRUE(choose(AppendImgView::kUseCamera));
  EXPECT_FALSE(h.presented()) << "no camera, no picker";
}

TEST_F(AlbumEditing, AFullAlbumShowsTheLimitAlert) {
  openEditor(24);
  tapAdd();
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().message(), "已达到最大上传个数，无法继续添加");
}

}  // namespace

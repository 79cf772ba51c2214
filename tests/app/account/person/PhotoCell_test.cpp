/*
 * Checks the album models and the photo strip cell built on them. The model tests feed replies of
 * different shapes, down to none, to the parsers and read the fields back. The cell tests load
 * PhotoCell from its layout, place it at a known spot on a screen and hand it photos. They then
 * check which of the four thumbnails show, where they sit and what a tap opens. The cell needs
 * both photos and a screen before a tap can open the pager.
 */
#include "app/account/person/PhotoCell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/account/profile/AlbumMD.h"
#include "app/account/photos/DDPageCtrlViewController.h"
#include "app/shell/models/ImgModel.h"
#include "platform/testing/harness.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/nib.h"
#include "tests/app/shell/screen_fixture.h"

namespace {

using foundation::Value;

// Photos are numbered from 1, so the file d4.jpg belongs to the thumbnail with tag 4.
std::vector<std::shared_ptr<AlbumImages>> photos(int count) {
  std::vector<std::shared_ptr<AlbumImages>> album;
  for (int i = 1; i <= count; ++i) {
    album.push_back(AlbumImages::modelObjectWithDictionary(
        {{"image_detail_path", "http://127.0.0.1:1/d" + std::to_string(i) + ".jpg"}, {"image_value", "v"}}));
  }
  return album;
}

TEST(AlbumModels, ImagesAreReadFromAListOrASingleRecord) {
  struct Case {
    const char* name;
    Value reply;
    double result;
    std::vector<std::string> details;
  };
  const Value one{{"image_detail_path", "d1"}, {"image_value", "v1"}, {"image_list_path", "l1"}, {"sort", 2}};
  // images may be a list, a lone record or null. In the first case the number 3 and the string "x"
  // are dropped and the two records around them keep their order.
  const std::vector<Case> cases{
      {"a list skips what is not a record", Value{{"result", 1}, {"images", {one, 3, "x", {{"image_detail_path", "d2"}}}}}, 1, {"d1", "d2"}},
      {"a single record", Value{{"result", 1}, {"images", one}}, 1, {"d1"}},
      {"null images", Value{{"result", 1}, {"images", nullptr}}, 1, {}},
      {"not a dictionary", Value("images"), 0, {}},
      {"no answer", Value(), 0, {}},
  };
  for (const auto& c : cases) {
    auto album = AlbumMD::modelObjectWithDictionary(c.reply);
    EXPECT_EQ(album->result(), c.result) << c.name;
    std::vector<std::string> details;
    for (const auto& image : album->images()) details.push_back(image->imageDetailPath());
    EXPECT_EQ(details, c.details) << c.name;
  }
  auto image = AlbumImages::modelObjectWithDictionary(one);
  EXPECT_EQ(image->imageValue(), "v1");
  EXPECT_EQ(image->imageListPath(), "l1");
  EXPECT_EQ(image->sort(), 2);
  // The record written back equals the one read, so no field is lost or added on the way.
  EXPECT_EQ(image->dictionaryRepresentation(), one);
}

TEST(AlbumModels, TheUploadReplyKeepsItsPaths) {
  auto reply = ImgModel::modelObjectWithDictionary(
      {{"result", 1}, {"msg", "成功"}, {"img_path", "album/1.jpg"}, {"img_visit_path", "http://h/album/1.jpg"}});
  EXPECT_EQ(reply->result(), 1);
  EXPECT_EQ(reply->imgPath(), "album/1.jpg");
  EXPECT_EQ(reply->imgVisitPath(), "http://h/album/1.jpg");
  auto copy = reply->copyWithZone();
  EXPECT_EQ(copy->dictionaryRepresentation(), reply->dictionaryRepresentation());
  // Even without an answer the model is an object whose result reads 0, so callers need no null
  // check before asking for it.
  EXPECT_EQ(ImgModel::modelObjectWithDictionary(Value())->result(), 0);
}

class PhotoCellTest : public Screens {
 protected:
  void SetUp() override {
    screen = foundation::make<BaseViewController>();
    stack = h.showInNavigation(screen);
    auto loaded = ui::Nib::load(PhotoCell::kLayoutName);
    ASSERT_EQ(loaded.size(), 1u);
    cell = std::dynamic_pointer_cast<PhotoCell>(loaded.front());
    ASSERT_TRUE(cell);
    // The cell's origin is part of the arithmetic in the pager test, so moving it changes the
    // expected frame there.
    cell->setFrame({0, 200, 320, 100});
    screen->view()->addSubview(cell);
    // The pager opens on this screen; a cell without one ignores taps.
    cell->setWeakVC(screen);
    h.runUntilIdle();
  }

  std::vector<bool> shown() const {
    std::vector<bool> visible;
    for (int tag = 1; tag <= 4; ++tag) visible.push_back(!cell->thumbnail(tag)->isHidden());
    return visible;
  }

  std::shared_ptr<BaseViewController> screen;
  std::shared_ptr<ui::NavigationController> stack;
  std::shared_ptr<PhotoCell> cell;
};

TEST_F(PhotoCellTest, SixPhotosShowFourThumbnailsAndOpenSixPages) {
  // Two photos more than there are thumbnails, so the pager's count and the strip's can be told
  // apart.
  cell->setImgArray(photos(6));
  h.runUntilIdle();
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(cell->viewImg()->frame(), (ui::Rect{15, 0, 270, 100}));
  EXPECT_EQ(cell->thumbnail(4)->frame(), (ui::Rect{210, 20, 60, 60}));
  EXPECT_TRUE(h.http().expect("d4.jpg")) << "the thumbnails load the full-size photos";
  EXPECT_FALSE(h.http().expect("d5.jpg"));

  h.tap(cell->thumbnail(4));
  auto pager = std::dynamic_pointer_cast<DDPageCtrlViewController>(screen->pagePhotoController());
  ASSERT_TRUE(pager);
  EXPECT_EQ(pager->muArrayData().size(), 6u);
  // Pages count from 0, so the fourth thumbnail opens page 3.
  EXPECT_EQ(pager->currentPage(), 3u);
  const std::string fourth = pager->ori_frame();
  // The thumbnail's frame in screen terms: 15 for the strip plus 210 gives x 225, and 200 for the
  // cell plus 20 gives y 220.
  EXPECT_EQ(fourth, "{{225, 220}, {60, 60}}");
  h.advance(0.6);
  ASSERT_TRUE(pager->pages()->simulateSwipe(ui::PageViewNavigationDirection::Forward));
  // Photo 5 has no thumbnail of its own, so the last one serves for it.
  EXPECT_EQ(pager->ori_frame(), fourth) << "photo 5 flies back to the fourth thumbnail";
}

TEST_F(PhotoCellTest, FewerPhotosHideTheRestAndNoPhotoOpensNothing) {
  cell->setImgArray(photos(2));
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, false, false}));
  cell->setImgArray({});
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false}));
  // The handler is called directly because the thumbnail is hidden; with no photo behind it, no
  // pager may appear.
  cell->btnClicked(*cell->thumbnail(1));
  EXPECT_FALSE(screen->pagePhotoController());
}

TEST_F(PhotoCellTest, TheSelfCentreStripSitsBehindTheCaption) {
  EXPECT_TRUE(cell->labelAlbum()->isHidden());
  cell->setUserSelf(photos(3));
  EXPECT_FALSE(cell->labelAlbum()->isHidden());
  // The strip starts at 60 to leave room for the caption, and its right edge stays where it was:
  // 60 + 225 and 15 + 270 both make 285.
  EXPECT_EQ(cell->viewImg()->frame(), (ui::Rect{60, 0, 225, 100}));
  // The thumbnails are smaller here, yet still centred in the height of 100: (100 - 52.5) / 2 =
  // 23.75.
  EXPECT_EQ(cell->thumbnail(2)->frame(), (ui::Rect{57.5, 23.75, 52.5, 52.5}));
  cell->setUpLine();
  // Called twice because a repeated call must leave the line as one call would: half a point high,
  // ending at the cell's bottom edge, 99.5 + 0.5 = 100.
  cell->setUpLine();
  EXPECT_EQ(cell->imgLine()->frame(), (ui::Rect{15, 99.5, 320, 0.5}));
  EXPECT_EQ(cell->imgLine()->image()->name(), "icon_line");
}

TEST_F(PhotoCellTest, ATapAfterTheScreenWentDoesNothing) {
  cell->setImgArray(photos(1));
  cell->setWeakVC(nullptr);
  cell->btnClicked(*cell->thumbnail(1));
  EXPECT_FALSE(screen->pagePhotoController());
}

}  // namespace

#pragma once

#include <memory>
#include <vector>

#include "app/shell/models/AlbumImages.h"
#include "app/shell/screens/BaseViewController.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

// The album strip row, from the layout "PhotoCell": up to four album photos side by side. On
// another user's page a tap on a thumbnail opens the photo pager over the page at that photo;
// the self centre shows the strip behind a caption, without taps. Main thread only.
class PhotoCell : public ui::TableViewCell {
  FOUNDATION_CLASS(PhotoCell)

 public:
  static constexpr const char* kLayoutName = "PhotoCell";
  static constexpr const char* kIdentifier = "PhotoCell";
  static constexpr const char* kCaption = "相册";
  static constexpr int kThumbnails = 4;
  static constexpr double kStripHeight = 100;

  using ui::TableViewCell::TableViewCell;
  static void registerLayout();
  void awakeFromNib() override;

  // Fills the strip for another user's page.
  void setImgArray(const std::vector<std::shared_ptr<AlbumImages>>& images);
  // Fills the strip for the self centre and shows the caption.
  void setUserSelf(const std::vector<std::shared_ptr<AlbumImages>>& images);
  void setUpLine();
  void setWeakVC(const std::shared_ptr<BaseViewController>& screen) { weakVC_ = screen; }
  void btnClicked(ui::Button& button);

  const std::vector<std::shared_ptr<AlbumImages>>& arrImg() const { return arrImg_; }
  std::shared_ptr<ui::View> viewImg() const { return viewImg_.lock(); }
  std::shared_ptr<ui::Label> labelAlbum() const { return labelAlbum_.lock(); }
  std::shared_ptr<ui::Button> thumbnail(int tag) const;
  const std::shared_ptr<ui::ImageView>& imgLine() const { return imgLine_; }

 private:
  // Lays the strip at `stripX` with thumbnails `gap` apart and loads the photos.
  void fill(const std::vector<std::shared_ptr<AlbumImages>>& images, double stripX, double gap);

  std::vector<std::shared_ptr<AlbumImages>> arrImg_;
  std::weak_ptr<ui::View> viewImg_;
  std::weak_ptr<ui::Label> labelAlbum_;
  std::weak_ptr<BaseViewController> weakVC_;
  std::shared_ptr<ui::ImageView> imgLine_;
};

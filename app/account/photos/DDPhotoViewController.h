#pragma once

#include <memory>
#include <string>

#include "app/account/photos/DDPhotoView.h"
#include "platform/ui/media_library.h"
#include "platform/ui/view_controller.h"

// One page of the photo pagers: a photo view the size of the page showing a picture, a photo
// of the library or a web picture. Main thread only.
class DDPhotoViewController : public ui::ViewController {
  FOUNDATION_CLASS(DDPhotoViewController)

 public:
  void viewDidLoad() override;

  void setImage(std::shared_ptr<ui::Image> image);
  void setAlssetImage(std::shared_ptr<ui::Asset> asset);
  void setImageWithUrl(const std::string& url);

  std::shared_ptr<ui::Image> image();
  const std::shared_ptr<ui::Asset>& asset() const { return alAsset_; }
  std::string url();
  const std::shared_ptr<DDPhotoView>& photoView();
  // After the pager turned: the photo view fills the page again and lays its photo out anew.
  void layoutPhotoView();

 private:
  std::shared_ptr<DDPhotoView> photoView_;
  std::shared_ptr<ui::Asset> alAsset_;
};

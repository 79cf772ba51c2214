#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/models/AlbumImages.h"
#include "app/shell/views/AppendImgView.h"
#include "app/shell/screens/BaseViewController.h"
#include "platform/ui/scroll_view.h"

inline constexpr const char* kNotificationRefreshAlbum = "NOTIFICATION_REFREASH_ABLUM";

// The album editor of the own profile: the album in the image strip (at most 24 photos), where
// photos are added (each uploaded at once), browsed and deleted; "保存" sends the stored paths
// to "/velqo/saveimagealbum" and has the self centre reload the album. Main thread only.
class EditImgViewController : public BaseViewController {
  FOUNDATION_CLASS(EditImgViewController)

 public:
  static constexpr const char* kTitle = "编辑资料";
  static constexpr const char* kSave = "保存";
  static constexpr const char* kSavePath = "/velqo/saveimagealbum";
  static constexpr const char* kStillUploading = "正在上传图片,请稍后";
  static constexpr const char* kSaved = "保存成功";
  static constexpr int kAlbumLimit = 24;
  static constexpr double kSavedToastSeconds = 0.5;
  static constexpr double kBackDelay = 0.3;

  // The album in server order; set before the screen loads.
  void setMuArray(std::vector<std::shared_ptr<AlbumImages>> images) { muArray_ = std::move(images); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void btnRightClicked() override;

  const std::shared_ptr<AppendImgView>& appendView() const { return appendView_; }
  const std::shared_ptr<ui::ScrollView>& scroView() const { return scroView_; }
  const foundation::Value& dicParameter() const { return dicParameter_; }

  // How many "|"-separated paths the list holds (a list without "|" holds one, "" none).
  static int pathCount(const std::string& list);

 private:
  void setViewFrames(const std::string& paths);

  std::vector<std::shared_ptr<AlbumImages>> muArray_;
  std::shared_ptr<AppendImgView> appendView_;
  std::shared_ptr<ui::ScrollView> scroView_;
  foundation::Value dicParameter_ = foundation::Value::object();
};

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/models/AlbumImages.h"
#include "app/shell/screens/BaseViewController.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/asset_picker_controller.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

// One cell of the image strip: an album photo of the server, a photo picked here, or the
// trailing "add" slot. Each photo keeps its own stored path: an album photo its value on the
// server, a picked photo the path its upload answered (none while it uploads or after it
// failed).
struct AppendImgEntry {
  static constexpr const char* kOtherTitle = "其他";

  std::shared_ptr<AlbumImages> album;  // set for an album photo
  std::shared_ptr<ui::Image> image;    // KEYIMAGE of a picked photo or the add slot
  std::string title = kOtherTitle;     // TITLEKEY
  bool selected = false;               // KEY_SELECT_IMG: a picked photo
  std::optional<std::string> path;

  bool isAlbumImage() const { return album != nullptr; }
  bool isPickedImage() const { return !album && selected; }
  bool isAddSlot() const { return !album && !selected; }
};

// A grid of images, four a row, with a trailing add cell: the add cell takes a photo with the
// camera or several from the library, each uploaded at once ("uploadimage/"); a tap on an
// image opens the album browser, where it can be deleted. The owner hears the stored paths of
// all images, joined by "|" in strip order, after every change. Main thread only.
class AppendImgView : public ui::View,
                      public ui::ActionSheetDelegate,
                      public ui::ImagePickerControllerDelegate,
                      public ui::AssetPickerControllerDelegate {
  FOUNDATION_CLASS(AppendImgView)

 public:
  using ui::View::View;
  using CompleteBlock = std::function<void(const std::string& paths)>;
  using Entry = std::shared_ptr<AppendImgEntry>;

  static constexpr const char* kHint = "添加图片（限8张以内）";
  static constexpr const char* kLimitMessage = "已达到最大上传个数，无法继续添加";
  static constexpr const char* kLimitButton = "我知道了";
  static constexpr const char* kCancel = "取消";
  static constexpr const char* kUseCamera = "使用照相";
  static constexpr const char* kChoosePhotos = "选择图片";
  static constexpr const char* kUploadFailed = "上传失败";
  static constexpr const char* kUploadPath = "uploadimage/";
  static constexpr const char* kDefaultImageType = "2";
  static constexpr int kDefaultLimit = 8;
  static constexpr int kCellTagBase = 100;
  static constexpr double kHintHeight = 40;
  static constexpr double kPickedJpegQuality = 0.6;
  static constexpr double kUploadJpegQuality = 0.4;

  // A strip filled with `entries` (album photos), owned by `weakCtrl`, reporting to `clicked`
  // (which hears the first list at once).
  static std::shared_ptr<AppendImgView> initBaseArray(const std::vector<std::shared_ptr<AlbumImages>>& entries,
                                                      const std::shared_ptr<BaseViewController>& weakCtrl,
                                                      CompleteBlock clicked);

  void setUpDataArray(const std::vector<std::shared_ptr<AlbumImages>>& entries);
  void setLimitCount(int limit) { limitCount_ = limit; }
  int limitCount() const { return limitCount_; }
  void setImgType(std::string type) { imgType_ = std::move(type); }
  void hiddenLabel();
  void setLabelText(const std::string& text);
  // The images (the add slot not counted).
  int imgCount() const { return static_cast<int>(entries_.size()) - 1; }
  int count() const { return static_cast<int>(entries_.size()); }
  // Removes a picked or album photo with its path and reports the new list.
  void deleteImg(const Entry& entry);

  // Every stored path followed by "|"; the cleaned list drops the empty ones and the last "|".
  std::string strImglist() const;
  std::string cleanedList() const;
  const std::vector<Entry>& entries() const { return entries_; }
  int selectIndex() const { return selectIndex_; }
  const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
  const std::shared_ptr<ui::AlertView>& alert() const { return alert_; }
  // The camera-or-library choice, once asked.
  const std::shared_ptr<ui::ActionSheet>& sheet() const { return sheet_; }
  // The cell of entry i, and its button.
  std::shared_ptr<ui::Button> cellButton(int index) const;

  // Action sheet, camera and library pickers.
  void clickedButton(ui::ActionSheet& sheet, int buttonIndex) override;
  void didFinishPickingMedia(ui::ImagePickerController& picker, const ui::PickedMedia& media) override;
  void didCancel(ui::ImagePickerController& picker) override;
  void didFinishPickingAssets(ui::AssetPickerController& picker,
                              const std::vector<std::shared_ptr<ui::Asset>>& assets) override;
  void didCancel(ui::AssetPickerController& picker) override;

 private:
  void reloadImageView();
  void removeCells();
  void btnClicked(ui::Button& button);
  void openCamera();
  void openLibrary();
  void addImage(std::shared_ptr<ui::Image> image);
  void setImg(const Entry& entry);
  void uploaded(const std::weak_ptr<AppendImgEntry>& weakEntry, const foundation::Value& reply);
  void report() const;
  std::shared_ptr<BaseViewController> owner() const { return weakCtrl_.lock(); }

  std::vector<Entry> entries_;
  int selectIndex_ = 0;
  int limitCount_ = kDefaultLimit;
  std::string imgType_;
  std::weak_ptr<BaseViewController> weakCtrl_;
  CompleteBlock clicked_;
  std::shared_ptr<ui::Label> labelTitle_;
  std::shared_ptr<ui::AlertView> alert_;
  std::shared_ptr<ui::ActionSheet> sheet_;
};

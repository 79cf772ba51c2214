/*
 * Declares a table screen that answers its own table, action sheet and image picker callbacks.
 * sections_ alone decides the shape of the table, while dicValue_ holds what the rows show and
 * dicParams_ what is sent to the server; a successful profile answer replaces both. The accessors
 * give read access to this state without a way to reassign it.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/account/profile/AlbumMD.h"
#include "app/shell/screens/BaseTableViewController.h"
#include "app/shell/views/DatePickerView.h"
#include "platform/foundation/value.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/button.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/label.h"

// Inline, so the sources that include this header share one definition.
inline constexpr const char* kUploadAudioPath = "/uploadaudio";

// The own profile "个人信息": every field with its editor, the voice signature, the
// certification and the album. It changes the head image, the birthday and the voice signature
// itself; the other fields go to their editors. Main thread only.
class SelfCenterVC : public BaseTableViewController,
                     public ui::ActionSheetDelegate,
                     public ui::ImagePickerControllerDelegate {
  FOUNDATION_CLASS(SelfCenterVC)

 public:
  static constexpr const char* kUnderReviewText = "正在审核，请耐心等待";

  ~SelfCenterVC() override;
  void viewDidLoad() override;

  // Both loaders return before the answer is there; the table is reloaded when it comes.
  void getInfo();
  void getImageAlbum();
  void upDatePersonInfo();
  void setImg(const std::shared_ptr<ui::Image>& image);
  void reloadDate(const std::string& day);
  // An empty path is ignored. seconds is sent as the duration of the recording.
  void setPersonRecordVoice(const std::string& path, int seconds);

  int numberOfSections(ui::TableView&) override { return static_cast<int>(sections_.size()); }
  int numberOfRows(ui::TableView&, int section) override {
    return static_cast<int>(sections_[static_cast<std::size_t>(section)].size());
  }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;
  double heightForRow(ui::TableView& table, ui::IndexPath path) override;
  // The heights just under 1 stand in for none: a UIKit-style grouped table replaces a height of 0
  // by its default spacing.
  double heightForHeader(ui::TableView&, int section) override { return section == 0 ? 0.99 : 10; }
  double heightForFooter(ui::TableView&, int) override { return 0.999; }
  void didSelectRow(ui::TableView& table, ui::IndexPath path) override;
  void clickedButton(ui::ActionSheet& sheet, int buttonIndex) override;
  void didFinishPickingMedia(ui::ImagePickerController& picker, const ui::PickedMedia& media) override;
  void didCancel(ui::ImagePickerController& picker) override;

  const std::vector<std::vector<std::string>>& sections() const { return sections_; }
  const foundation::Value& dicValue() const { return dicValue_; }
  const foundation::Value& dicParams() const { return dicParams_; }
  const std::shared_ptr<AlbumMD>& albumModel() const { return albumModel_; }
  const std::shared_ptr<DatePickerView>& datePicker() const { return dataPicker_; }
  const std::shared_ptr<ui::ActionSheet>& headSheet() const { return headSheet_; }
  const std::shared_ptr<ui::Label>& labelState() const { return labelState_; }
  const std::shared_ptr<ui::Button>& buttonPlay() const { return buttonPlay_; }

 private:
  const std::string& titleAt(ui::IndexPath path) const;
  void setVoiceState();
  void profileAnswered(const foundation::Value& reply);
  void tapHead(const std::shared_ptr<ui::ImageView>& head);

  // Filled in viewDidLoad; until then the table has no sections.
  std::vector<std::vector<std::string>> sections_;
  // Keyed by row title. Starts as an empty object, so lookups work before the first answer.
  foundation::Value dicValue_ = foundation::Value::object();
  foundation::Value dicParams_;  // null until the first profile answer
  // Null until the first album answer; readers pass an empty list instead.
  std::shared_ptr<AlbumMD> albumModel_;
  std::shared_ptr<DatePickerView> dataPicker_;
  std::shared_ptr<ui::ActionSheet> headSheet_;
  // Held here and not by the cell, so setVoiceState can change its label and icon in place and it
  // survives the reuse of cells.
  std::shared_ptr<ui::View> viewVoice_;
  std::shared_ptr<ui::Label> labelState_;
  std::shared_ptr<ui::Button> buttonPlay_;
};

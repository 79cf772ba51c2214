#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/shell/views/UserInfoView.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

// The shared list row, from the layout file "MoreListCell", which holds three layouts of it:
// the plain row of the settings screen (first object, kPlainIdentifier), the icon row of the
// user centre (second, kIconIdentifier) and the user centre's own-user header (third). Every
// layout has every part; the ones a layout does not use stay hidden. Main thread only.
class MoreListCell : public ui::TableViewCell {
  FOUNDATION_CLASS(MoreListCell)

 public:
  static constexpr const char* kLayoutName = "MoreListCell";
  static constexpr const char* kPlainIdentifier = "MoreListCell";
  static constexpr const char* kIconIdentifier = "MoreListCell1";
  static constexpr double kRowHeight = 45;

  static void registerLayout();
  // The layout object at that place in the file (0, 1 or 2).
  static std::shared_ptr<MoreListCell> load(std::size_t index);

  using ui::TableViewCell::TableViewCell;
  void awakeFromNib() override;

  // Header layout: the own user from the shared user model.
  void setUserInfoMessage();
  // Only the coin count is shown.
  void setCoin(std::int64_t coins, const std::string& apliText);
  // The explanation button after the title.
  void setBtnDetail();

  const std::shared_ptr<ui::ImageView>& imgType() const { return imgType_; }
  const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
  const std::shared_ptr<ui::Label>& labelDetails() const { return labelDetails_; }
  const std::shared_ptr<ui::Label>& labelRight() const { return labelRight_; }
  const std::shared_ptr<ui::Label>& labelFlag() const { return labelFlag_; }
  const std::shared_ptr<ui::View>& viewRight() const { return viewRight_; }
  const std::shared_ptr<ui::ImageView>& imgVip() const { return imgVip_; }
  const std::shared_ptr<ui::ImageView>& imgHead() const { return imgHead_; }
  const std::shared_ptr<ui::Button>& btnFirst() const { return btnFirst_; }
  const std::shared_ptr<ui::Button>& btnName() const { return btnName_; }
  const std::shared_ptr<ui::Button>& btnLeft() const { return btnLeft_; }
  const std::shared_ptr<ui::Button>& btnInstruments() const { return btnInstruments_; }
  const std::shared_ptr<UserInfoView>& infoView() const { return infoView_; }

 private:
  static std::shared_ptr<MoreListCell> layout(const char* identifier, double height);
  void placePlain();
  void placeIcon();
  void placeHeader();

  std::shared_ptr<ui::ImageView> imgType_;
  std::shared_ptr<ui::Label> labelTitle_;
  std::shared_ptr<ui::Label> labelDetails_;
  std::shared_ptr<ui::Label> labelRight_;
  std::shared_ptr<ui::Label> labelFlag_;
  std::shared_ptr<ui::View> viewRight_;
  std::shared_ptr<ui::ImageView> imgVip_;
  std::shared_ptr<ui::ImageView> imgHead_;
  std::shared_ptr<ui::Button> btnFirst_;
  std::shared_ptr<ui::Button> btnName_;
  std::shared_ptr<ui::Button> btnLeft_;
  std::shared_ptr<ui::Button> btnInstruments_;
  std::shared_ptr<UserInfoView> infoView_;
};

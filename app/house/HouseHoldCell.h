#pragma once

#include <memory>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

class HouseDetailMD;
class HouseInviteItems;
class HouseItems;

// The house row, from the layout "HouseHoldCell" in three forms: the detail header (object 0,
// setModel), an invitation (object 1, setInviteModel) and a house of the house list (object 2,
// setHouseListModel): the house's picture by style and level, its name and level, the two
// members with their head pictures and contributions, and the buttons to upgrade, invite the
// partner, buy a house or reject an invitation. The row sends nothing: the screen gives the
// buttons their actions each time it fills a row. Main thread only.
class HouseHoldCell : public ui::TableViewCell {
  FOUNDATION_CLASS(HouseHoldCell)

 public:
  static constexpr const char* kLayoutName = "HouseHoldCell";
  static constexpr const char* kDetailIdentifier = "HouseHoldCell";
  static constexpr const char* kInviteIdentifier = "HouseHoldCell1";
  static constexpr const char* kListIdentifier = "HouseHoldCell2";
  static constexpr int kDetailIndex = 0;
  static constexpr int kInviteIndex = 1;
  static constexpr int kListIndex = 2;
  static constexpr double kDetailHeight = 150;
  static constexpr double kListHeight = 195;
  static constexpr const char* kInviteTitle = "邀请另一半";

  using ui::TableViewCell::TableViewCell;
  static void registerLayout();
  // The row of that layout object, from the layout.
  static std::shared_ptr<HouseHoldCell> load(int index);

  void awakeFromNib() override;
  void setModel(const HouseDetailMD& house);
  void setInviteModel(const HouseInviteItems& invitation);
  void setHouseListModel(const HouseItems& house);
  // The tag by which the screen finds the row's house: owner, partner, upgrade, invite, buy.
  void setBtnTag(int tag);
  void addLayer();

  // The view that holds both head pictures and the heart (the owner's picture's container).
  ui::View* coupleBlock() const { return btnOwner_ ? btnOwner_->superview() : nullptr; }

  const std::shared_ptr<ui::View>& viewOwner() const { return viewOwner_; }
  const std::shared_ptr<ui::View>& viewParner() const { return viewParner_; }
  const std::shared_ptr<ui::Button>& btnOwner() const { return btnOwner_; }
  const std::shared_ptr<ui::Button>& btnParner() const { return btnParner_; }
  const std::shared_ptr<ui::Button>& btnHouse() const { return btnHouse_; }
  const std::shared_ptr<ui::Label>& labelOwner() const { return labelOwner_; }
  const std::shared_ptr<ui::Label>& labelParnter() const { return labelParnter_; }
  const std::shared_ptr<ui::Label>& labelName() const { return labelName_; }
  const std::shared_ptr<ui::Label>& labelLevel() const { return labelLevel_; }
  const std::shared_ptr<ui::Label>& labelValue() const { return labelValue_; }
  const std::shared_ptr<ui::Label>& labOwnerCtrb() const { return labOwnerCtrb_; }
  const std::shared_ptr<ui::Label>& labParnterCtrb() const { return labParnterCtrb_; }
  const std::shared_ptr<ui::View>& viewBg() const { return viewBg_; }
  const std::shared_ptr<ui::Button>& btnUpgrade() const { return btnUpgrade_; }
  const std::shared_ptr<ui::Button>& btnInvent() const { return btnInvent_; }
  const std::shared_ptr<ui::Button>& btnBuy() const { return btnBuy_; }
  const std::shared_ptr<ui::Button>& btnReject() const { return btnReject_; }
  const std::shared_ptr<ui::View>& viewLeft() const { return viewLeft_; }
  const std::shared_ptr<ui::View>& viewRight() const { return viewRight_; }
  const std::shared_ptr<ui::ImageView>& imgHeart() const { return imgHeart_; }

 private:
  friend struct HouseHoldCellLayout;

  void setHousePicture(double kind, double level);
  void setInviteTitle(const std::string& partnerId, double isAgree);
  void fitName();

  std::shared_ptr<ui::View> viewOwner_;
  std::shared_ptr<ui::View> viewParner_;
  std::shared_ptr<ui::Button> btnOwner_;
  std::shared_ptr<ui::Button> btnParner_;
  std::shared_ptr<ui::Button> btnHouse_;
  std::shared_ptr<ui::Label> labelOwner_;
  std::shared_ptr<ui::Label> labelParnter_;
  std::shared_ptr<ui::Label> labelName_;
  std::shared_ptr<ui::Label> labelLevel_;
  std::shared_ptr<ui::Label> labelValue_;
  std::shared_ptr<ui::Label> labOwnerCtrb_;
  std::shared_ptr<ui::Label> labParnterCtrb_;
  std::shared_ptr<ui::View> viewBg_;
  std::shared_ptr<ui::Button> btnUpgrade_;
  std::shared_ptr<ui::Button> btnInvent_;
  std::shared_ptr<ui::Button> btnBuy_;
  std::shared_ptr<ui::Button> btnReject_;
  std::shared_ptr<ui::View> viewLeft_;
  std::shared_ptr<ui::View> viewRight_;
  std::shared_ptr<ui::ImageView> imgHeart_;
};

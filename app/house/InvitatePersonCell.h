#pragma once

#include <memory>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

class HomeUsers;

// A friend in the invite popup, from the layout "InvitatePersonCell": the round head picture,
// the nickname and the invite button. Main thread only.
class InvitatePersonCell : public ui::TableViewCell {
  FOUNDATION_CLASS(InvitatePersonCell)

 public:
  static constexpr const char* kLayoutName = "InvitatePersonCell";
  static constexpr const char* kIdentifier = "InvitatePersonCell";
  static constexpr double kRowHeight = 50;

  using ui::TableViewCell::TableViewCell;
  static void registerLayout();
  void awakeFromNib() override;
  void setModel(const HomeUsers& user);

  const std::shared_ptr<ui::ImageView>& imgHead() const { return imgHead_; }
  const std::shared_ptr<ui::Label>& labelName() const { return labelName_; }
  const std::shared_ptr<ui::Button>& btnInvitate() const { return btnInvitate_; }

 private:
  std::shared_ptr<ui::ImageView> imgHead_;
  std::shared_ptr<ui::Label> labelName_;
  std::shared_ptr<ui::Button> btnInvitate_;
};

#pragma once

#include <memory>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

class InCallChatingList;

// One row of the users-in-call list, from the layout "OnPhoneCell": the two users of a pair,
// head image and nickname each. Main thread only.
class OnPhoneCell : public ui::View {
  FOUNDATION_CLASS(OnPhoneCell)

 public:
  static constexpr const char* kLayoutName = "OnPhoneCell";
  static constexpr double kRowHeight = 70;

  using ui::View::View;
  static void registerLayout();
  static std::shared_ptr<OnPhoneCell> load();

  // The pair's pictures and names; none clears the row.
  void setDetails(const std::shared_ptr<InCallChatingList>& pair);

  const std::shared_ptr<ui::ImageView>& imgUser1() const { return imgUser1_; }
  const std::shared_ptr<ui::ImageView>& imgUser2() const { return imgUser2_; }
  const std::shared_ptr<ui::Label>& labelUser1() const { return labelUser1_; }
  const std::shared_ptr<ui::Label>& labelUser2() const { return labelUser2_; }

 private:
  std::shared_ptr<ui::ImageView> imgUser1_;
  std::shared_ptr<ui::ImageView> imgUser2_;
  std::shared_ptr<ui::Label> labelUser1_;
  std::shared_ptr<ui::Label> labelUser2_;
};

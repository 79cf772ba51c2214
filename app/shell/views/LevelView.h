#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

// A user's nickname, red for a VIP and dark grey otherwise, followed by the VIP mark for a
// VIP; the view is as wide as what it shows. Main thread only.
class LevelView : public ui::View {
  FOUNDATION_CLASS(LevelView)

 public:
  explicit LevelView(ui::Rect frame = {});
  void didInit() override;

  // Lays the view out and sets its width; the level is not shown.
  void setName(const std::string& name, double fontSize, std::int64_t level, std::int64_t vipLevel);

  const std::shared_ptr<ui::Label>& labelName() const { return labelName_; }
  const std::shared_ptr<ui::ImageView>& imgVip() const { return imgVip_; }

 private:
  std::shared_ptr<ui::Label> labelName_;
  std::shared_ptr<ui::ImageView> imgVip_;
  std::shared_ptr<ui::ImageView> imgLevel_;  // stays empty
};

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/shell/views/LevelView.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

// The own user's line in the user centre's header: nickname with level and VIP marks, age and
// sex icon, as wide as its content. Main thread only.
class UserInfoView : public ui::View {
  FOUNDATION_CLASS(UserInfoView)

 public:
  using ui::View::View;
  void didInit() override;

  void setAge(std::int64_t age, std::int64_t sex, const std::string& name);

  const std::shared_ptr<LevelView>& levelView() const { return levelView_; }
  const std::shared_ptr<ui::Label>& labelAge() const { return labelAge_; }
  const std::shared_ptr<ui::ImageView>& imgSex() const { return imgSex_; }

 private:
  std::shared_ptr<LevelView> levelView_;
  std::shared_ptr<ui::Label> labelAge_;
  std::shared_ptr<ui::ImageView> imgSex_;
};

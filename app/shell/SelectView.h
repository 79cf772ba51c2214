#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"

// A bar of choices as wide as the screen and 45 high: one button per title, evenly divided,
// the chosen one in the accent colour with a 30 x 2 mark under it over a bottom line. The
// first is chosen at start. A tap chooses its button (the mark moves in 0.1 s) and then tells
// the block the title and the bar's own tag. Main thread only.
class SelectView : public ui::View {
  FOUNDATION_CLASS(SelectView)

 public:
  using Clicked = std::function<void(const std::string& title, int tag)>;
  static constexpr double kHeight = 45;
  static constexpr double kMarkWidth = 30;
  static constexpr double kMarkHeight = 2;
  static constexpr double kMarkMoveDuration = 0.1;

  SelectView(std::vector<std::string> titles, Clicked clicked);
  void didInit() override;

  // Chooses the button of that index and moves the mark, without telling the block.
  void setSelectIndex(int index);
  int selectIndex() const { return selectIndex_; }
  const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }
  const std::shared_ptr<ui::View>& mark() const { return mark_; }

 private:
  void buttonClicked(ui::Button& button);
  void moveMark(bool animated);

  std::vector<std::string> titles_;
  Clicked clicked_;
  std::vector<std::shared_ptr<ui::Button>> buttons_;
  std::shared_ptr<ui::ImageView> line_;
  std::shared_ptr<ui::View> mark_;
  int selectIndex_ = 0;
};

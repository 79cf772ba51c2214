#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

// A segmented title bar: equal-width title buttons across the screen, 45 high, with a short
// rose bar under the selected title. Screens keep it in step with a sideways-paged scroll
// view. Main thread only.
class SelectView : public ui::View {
  FOUNDATION_CLASS(SelectView)

 public:
  // (the tapped title, the bar's own tag)
  using Clicked = std::function<void(const std::string& title, int tag)>;
  using TypeClicked = std::function<void(int index)>;

  static constexpr double kHeight = 45;
  static constexpr int kFirstButtonTag = 100;
  static constexpr double kIndicatorWidth = 30;
  static constexpr double kIndicatorMove = 0.1;

  using ui::View::View;

  // At least one title; the first starts selected.
  static std::shared_ptr<SelectView> initWithArray(const std::vector<std::string>& titles, Clicked clicked);

  // Selects the title of that index without telling anyone (the content was paged by the user).
  void setSelectIndex(int index);
  void refreashBtnTitle(const std::string& title, int index);
  void setTypeClicked(TypeClicked typeClicked) { typeClicked_ = std::move(typeClicked); }

  static std::shared_ptr<ui::Label> labelWithFrame(ui::Rect frame);
  static std::shared_ptr<ui::Label> labelSeprator(double x);

  std::shared_ptr<ui::Button> button(int index) const;
  const std::shared_ptr<ui::Label>& labelSelect() const { return labelSelect_; }

 private:
  void buttonClicked(ui::Button& sender);
  void select(ui::Button& button);

  std::shared_ptr<ui::View> viewBg_;
  std::shared_ptr<ui::Label> labelSelect_;
  Clicked clicked_;
  TypeClicked typeClicked_;
};

#pragma once

#include <memory>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

// A bar view with three outlets into its own tree, meant to be loaded from a layout (no screen
// loads it). Main thread only.
class NavgationBarView : public ui::View {
  FOUNDATION_CLASS(NavgationBarView)

 public:
  using ui::View::View;

  std::shared_ptr<ui::Button> btnLeft() const { return btnLeft_.lock(); }
  void setBtnLeft(std::weak_ptr<ui::Button> button) { btnLeft_ = std::move(button); }
  std::shared_ptr<ui::Label> labelTitle() const { return labelTitle_.lock(); }
  void setLabelTitle(std::weak_ptr<ui::Label> label) { labelTitle_ = std::move(label); }
  std::shared_ptr<ui::Button> btnRight() const { return btnRight_.lock(); }
  void setBtnRight(std::weak_ptr<ui::Button> button) { btnRight_ = std::move(button); }

 private:
  std::weak_ptr<ui::Button> btnLeft_;
  std::weak_ptr<ui::Label> labelTitle_;
  std::weak_ptr<ui::Button> btnRight_;
};

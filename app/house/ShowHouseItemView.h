#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

// The "我的家具" panel over the key window (tag 20002, shared with the furniture shop): the
// seven furniture category names as tiles and a "购 买" button, which closes the panel and
// calls the block. The help button and a tap outside the buttons only close it. Main thread
// only; the key window owns the panel.
class ShowHouseItemView : public ui::View {
  FOUNDATION_CLASS(ShowHouseItemView)

 public:
  static constexpr int kPanelTag = 20002;
  static constexpr int kTileTagBase = 200;
  static constexpr int kTileIndexBase = 100;
  static constexpr const char* kTitle = "我的家具";
  static constexpr double kAnimationDuration = 0.25;

  using Clicked = std::function<void()>;

  using ui::View::View;

  static const std::vector<std::string>& categoryNames();

  // Opens the panel, replacing an open shop or panel; the model is not used. Null without a
  // key window.
  static std::shared_ptr<ShowHouseItemView> ShowHouseItemViewWithModel(const std::shared_ptr<foundation::Object>& model,
                                                                       Clicked clicked);

  void createBottomView();
  void btnBuyClicked();
  void tapClicked() { hiddenShareView(); }
  void hiddenShareView();
  void awakeFromNib() override;

  const std::string& title() const { return title_; }
  const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }
  const std::shared_ptr<ui::ScrollView>& scroView() const { return scroView_; }
  const std::shared_ptr<ui::Button>& btnBuy() const { return btnBuy_; }
  const std::shared_ptr<ui::Button>& btnHelp() const { return btnHelp_; }

 private:
  std::shared_ptr<ui::View> viewBottom_;
  std::shared_ptr<ui::ScrollView> scroView_;
  std::string title_;
  Clicked clicked_;
  std::shared_ptr<ui::Button> btnBuy_;
  std::shared_ptr<ui::Button> btnHelp_;
};

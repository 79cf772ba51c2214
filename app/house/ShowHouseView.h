#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/house/HouseTiles.h"
#include "platform/ui/button.h"
#include "platform/ui/page_control.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

// The "置办新房" chooser over the key window (tag 20007): the three house styles as tiles with
// the price of a new house under each. The user ticks one and confirms with "确认购买"; the
// chooser then closes and hands the style's kind code ("1" modern, "2" Chinese, "3" European)
// to its block. It sends nothing itself. Main thread only; the key window owns the chooser.
class ShowHouseView : public ui::View, public ui::ScrollViewDelegate {
  FOUNDATION_CLASS(ShowHouseView)

 public:
  static constexpr int kPanelTag = 20007;
  static constexpr int kTileTagBase = 200;
  static constexpr int kCheckTag = house_tiles::kCheckTag;
  static constexpr int kStyleLabelTag = house_tiles::kNameTag;
  static constexpr int kTilesPerPage = 9;
  static constexpr double kAnimationDuration = 0.25;
  static constexpr const char* kChooseFirstText = "请选择公寓款式";

  struct Style {
    const char* name;
    const char* picture;
    const char* kind;
  };
  static const std::vector<Style>& styles();

  using Clicked = std::function<void(const std::string& kind)>;

  using ui::View::View;

  // Opens the chooser, replacing an open one; the model is not used. Null without a key window.
  static std::shared_ptr<ShowHouseView> ShowHouseViewWithModel(const std::shared_ptr<foundation::Object>& model,
                                                               Clicked clicked);

  void createBottomView();
  std::shared_ptr<ui::View> messageView(ui::Rect frame, int index, const std::string& name);
  void btnChoiceClicked(ui::Button& sender);
  void btnBuyClicked();
  void tapClicked() { hiddenShareView(); }
  void hiddenShareView();
  void didEndDecelerating(ui::ScrollView& scroll) override;
  void awakeFromNib() override;

  const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }
  const std::shared_ptr<ui::View>& panel() const { return panel_; }
  const std::shared_ptr<ui::ScrollView>& scroView() const { return scroView_; }
  const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
  const std::shared_ptr<ui::Button>& btnSelect() const { return btnSelect_; }
  const std::shared_ptr<ui::Button>& btnBuy() const { return btnBuy_; }
  const std::shared_ptr<ui::Button>& btnClose() const { return btnClose_; }
  // The tiles' picture buttons, in display order.
  const std::vector<std::shared_ptr<ui::Button>>& tileButtons() const { return tileButtons_; }

 private:
  std::shared_ptr<ui::View> viewBottom_;
  std::shared_ptr<ui::View> panel_;
  std::shared_ptr<ui::ScrollView> scroView_;
  std::shared_ptr<ui::PageControl> pageControl_;
  std::vector<std::string> arrayItems_;
  std::shared_ptr<ui::Button> btnSelect_;
  std::shared_ptr<ui::Button> btnBuy_;
  std::shared_ptr<ui::Button> btnClose_;
  std::vector<std::shared_ptr<ui::Button>> tileButtons_;
  Clicked clicked_;
};

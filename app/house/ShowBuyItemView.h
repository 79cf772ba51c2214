#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/page_control.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

class FurnitureCategory;
class FurnitureItems;

// The furniture shop over the key window (tag 20002, shared with the category panel): the
// pieces of one category from "/velqo/furniturelist" as pages of tiles (3 rows of 3, or 2 rows
// on a screen no taller than 490 points) with their coin price or "免费". The user ticks any
// number of them; "确认购买" closes the shop and hands the ticked pieces' ids, joined by "," in
// the order of ticking, to the block. It buys nothing itself. Main thread only; the key window
// owns the shop.
class ShowBuyItemView : public ui::View, public ui::ScrollViewDelegate {
  FOUNDATION_CLASS(ShowBuyItemView)

 public:
  static constexpr int kPanelTag = 20002;
  static constexpr int kTileTagBase = 200;
  static constexpr const char* kListPath = "/velqo/furniturelist";
  static constexpr const char* kFreeText = "免费";
  static constexpr double kAnimationDuration = 0.25;
  // Screens taller than this show three rows a page.
  static constexpr double kTallScreen = 490;

  using Clicked = std::function<void(const std::string& furnitureIDs)>;

  using ui::View::View;

  // Opens the shop for the category, replacing an open shop or category panel. Null without a
  // key window.
  static std::shared_ptr<ShowBuyItemView> ShowBuyItemViewWithModel(std::shared_ptr<FurnitureCategory> category,
                                                                   const std::string& title, Clicked clicked);

  void createBottomView(std::shared_ptr<FurnitureCategory> category);
  void getFurnitureList();
  void setFurnitureList(const std::vector<std::shared_ptr<FurnitureItems>>& items);
  std::shared_ptr<ui::View> messageView(ui::Rect frame, int index, const FurnitureItems& piece);
  void btnChoiceClicked(ui::Button& sender);
  void btnBuyClicked();
  // The ticked pieces' ids in the order of ticking, joined by ",".
  std::string furnitureID() const;
  void didEndDecelerating(ui::ScrollView& scroll) override;
  void tapClicked() { hiddenShareView(); }
  void hiddenShareView();
  void awakeFromNib() override;

  const std::string& title() const { return title_; }
  int rowCount() const { return rowCount_; }
  const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }
  const std::shared_ptr<ui::ScrollView>& scroView() const { return scroView_; }
  const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
  const std::shared_ptr<ui::Button>& btnBuy() const { return btnBuy_; }
  const std::shared_ptr<ui::Button>& btnClose() const { return btnClose_; }
  // The tiles' picture buttons, in list order.
  const std::vector<std::shared_ptr<ui::Button>>& tileButtons() const { return tileButtons_; }
  const std::vector<std::shared_ptr<FurnitureItems>>& arrSelect() const { return arrSelect_; }

 private:
  std::shared_ptr<ui::View> viewBottom_;
  std::shared_ptr<ui::ScrollView> scroView_;
  std::shared_ptr<ui::PageControl> pageControl_;
  std::vector<std::shared_ptr<FurnitureItems>> arrayItems_;
  std::vector<std::shared_ptr<FurnitureItems>> arrSelect_;
  std::shared_ptr<FurnitureCategory> furniTure_;
  int rowCount_ = 3;
  std::string title_;
  Clicked clicked_;
  std::shared_ptr<ui::Button> btnBuy_;
  std::shared_ptr<ui::Button> btnClose_;
  std::vector<std::shared_ptr<ui::Button>> tileButtons_;
};

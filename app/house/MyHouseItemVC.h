#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/net/AppServerApi.h"
#include "app/shell/screens/BaseViewController.h"
#include "app/shell/views/DefaultView.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

class FurnitureCategory;
class FurnitureItems;

// The pieces a house owns in one furniture category, as a grid of picture tiles, with a
// "购 买" button that opens the furniture shop of the category and sends the ticked pieces as
// one purchase. After a purchase the grid reloads and the house detail is told to refresh; a
// purchase short of coins gets the coin-shortage alert. Opened from the house detail, which
// sets the category (with its house) and the house name. Main thread only.
class MyHouseItemVC : public BaseViewController {
  FOUNDATION_CLASS(MyHouseItemVC)

 public:
  static constexpr const char* kListPath = "/velqo/myfurniturelist";
  static constexpr const char* kEmptyText = "尚未配置，快去置办些吧";
  static constexpr const char* kBoughtText = "置办成功";
  static constexpr int kTileTagBase = 200;
  static constexpr int kTileIndexBase = 100;

  void setTitleStr(std::string title) { titleStr_ = std::move(title); }
  const std::string& titleStr() const { return titleStr_; }
  // The category shown, its house id set.
  void setFurniTure(std::shared_ptr<FurnitureCategory> category) { furniTure_ = std::move(category); }
  const std::shared_ptr<FurnitureCategory>& furniTure() const { return furniTure_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void createBottomView();
  void getMyfurniture();
  void setMyFurniture(const std::vector<std::shared_ptr<FurnitureItems>>& items);
  void refreashList() { getMyfurniture(); }
  void setDefaltView();
  std::shared_ptr<ui::View> messageView(ui::Rect frame, int index, const FurnitureItems& piece);
  void btnBuyClicked(ui::Button& sender);
  // Sends the purchase of the pieces (ids joined by ",") for the house.
  void buyFurniture(const std::string& furnitureIDs);
  void btnHelpClicked();

  const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }
  const std::shared_ptr<ui::View>& viewBg() const { return viewBg_; }
  // Null until the first good list answer.
  const std::shared_ptr<ui::ScrollView>& scroView() const { return scroView_; }
  const std::shared_ptr<DefaultView>& defaltView() const { return defaltView_; }
  const std::shared_ptr<ui::Button>& btnBuy() const { return btnBuy_; }
  const std::shared_ptr<ui::Button>& btnHelp() const { return btnHelp_; }

 private:
  void onBought(const foundation::Value& reply);

  std::shared_ptr<ui::View> viewBottom_;
  std::shared_ptr<ui::ScrollView> scroView_;
  double scroViewOrginy_ = 0;
  double scroViewHeight_ = 0;
  std::shared_ptr<ui::View> viewBg_;
  std::shared_ptr<DefaultView> defaltView_;
  std::string titleStr_;
  std::shared_ptr<FurnitureCategory> furniTure_;
  std::shared_ptr<ui::Button> btnBuy_;
  std::shared_ptr<ui::Button> btnHelp_;
};

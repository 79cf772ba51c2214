#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/screens/BaseViewController.h"
#include "platform/foundation/value.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

// "积分兑换": the points balance over a grid of exchange tiles. A cash tile opens the cash
// withdrawal with its amount chosen; the VIP tile opens the VIP page in exchange mode. The cash
// tiles are offered to users who are not men, while the remote configuration "ExchangeJson"
// has "isOpen" 1, and never in the app version configured as closed; everybody else gets the
// VIP tile alone. The grid is built once per screen; the balance is read again every time the
// screen is about to appear. Main thread only.
class CoinExchangeVC : public BaseViewController {
  FOUNDATION_CLASS(CoinExchangeVC)

 public:
  static constexpr const char* kConfigKey = "ExchangeJson";
  static constexpr const char* kVipTarget = "VIP";
  static constexpr double kGridTop = 134;
  // The tag of tile i is kTileTagBase + i.
  static constexpr int kTileTagBase = 100;

  // One tile: its picture, its red caption and what a tap opens ("30元".."500元" or "VIP").
  struct Tile {
    const char* picture;
    const char* caption;
    const char* target;
  };
  static const std::vector<Tile>& cashAndVipTiles();
  static const Tile& vipTile();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void setCoinBtn();
  std::shared_ptr<ui::View> messviewFrame(const std::string& coin, const std::string& pic, int tag, ui::Rect frame);
  void btnCoinClicked(ui::Button& sender);
  void btnRightClicked() override;
  void btnDetailsClicked();

  // Whether this user gets the cash tiles under this configuration.
  bool cashTilesOpen() const;

  std::shared_ptr<ui::Label> labelCoin() const { return labelCoin_.lock(); }
  const std::shared_ptr<ui::ScrollView>& scroView() const { return scroView_; }
  const std::optional<foundation::Value>& dicJson() const { return dicJson_; }
  // The tiles of the grid, in order.
  const std::vector<Tile>& tiles() const { return tiles_; }

 private:
  // The header with the balance and the details control.
  void addHeader();
  void showBalance();

  std::weak_ptr<ui::Label> labelCoin_;
  std::shared_ptr<ui::ScrollView> scroView_;
  std::optional<foundation::Value> dicJson_;
  std::vector<Tile> tiles_;
};

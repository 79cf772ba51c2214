#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/shell/screens/BaseTableViewController.h"

// The path of the count of new drift bottles.
inline constexpr const char* kNewBottleInfoPath = "/velqo/newbottleinfo";

// The root screen of the find tab: drift bottles, the daily shake and the love apartment, one
// row each, each with a red "new" dot. The drift-bottle dot follows the server's count of new
// bottles; the shake and house dots stay until their screen has been opened today (the
// per-day keys of AppGeneral). The count is asked for on loading, on every appearance, on a
// pull-down and on "NOTIFICATION_REFREASH_DRIFTBOTTLE_COUNT"; each answer reloads the rows and
// sets the tab's red point. Main thread only.
class FindVC : public BaseTableViewController {
  FOUNDATION_CLASS(FindVC)

 public:
  static constexpr double kRowHeight = 60;
  static constexpr double kHeaderHeight = 10;
  static constexpr double kFooterHeight = 0.999;

  // One row: its title, icon and the class of the screen it opens.
  struct Entry {
    const char* title;
    const char* icon;
    const char* screen;
  };
  static const std::vector<Entry>& entries();

  ~FindVC() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void setDataSource();
  void getDriftBottle();
  void headerRereshing() override;

  std::int64_t newCount() const { return newCount_; }

  int numberOfSections(ui::TableView&) override;
  int numberOfRows(ui::TableView&, int) override { return 1; }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;
  double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }
  double heightForHeader(ui::TableView&, int) override { return kHeaderHeight; }
  double heightForFooter(ui::TableView&, int) override { return kFooterHeight; }
  void didSelectRow(ui::TableView& table, ui::IndexPath path) override;

 private:
  void onDriftBottle(const foundation::Value& reply);

  std::int64_t newCount_ = 0;
  std::vector<Entry> rows_;
};

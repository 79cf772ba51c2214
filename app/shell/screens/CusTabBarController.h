#pragma once

#include <memory>

#include "platform/ui/label.h"
#include "platform/ui/tab_bar_controller.h"

// The main tab bar: one navigation controller per entry of the bundle's "CustomTabBarList"
// (the screen's class name, its icon and its selected icon), built when its view loads. The
// second tab is the messages tab, whose icon shows the unread mark; the fourth is the find
// tab, whose icon shows a red point. Icons are shown as drawn. Main thread only.
class CusTabBarController : public ui::TabBarController {
  FOUNDATION_CLASS(CusTabBarController)

 public:
  static constexpr size_t kMessagesTab = 1;
  static constexpr size_t kFindTab = 3;

  void viewDidLoad() override;

  void createViewControllers();
  // The messages tab's unread mark; on, it also posts "NOTIFICATION_ACCEPT_NOTICE".
  void showFlags(bool show);
  // The find tab's red point: on when asked, and also until both of today's counters (the
  // daily shake and the daily house action) are set.
  void showFind(bool show);
  bool getFlagsState() const { return isShowPoint_; }
  // The count badge on the tab bar; hidden at 0.
  void setShoppingGoods(std::int64_t count);

  // The width of one tab.
  double width() const { return width_; }
  const std::shared_ptr<ui::Label>& labelCount() const { return labelCount_; }

 private:
  void setImages(size_t tab, const char* selected, const char* unselected);

  std::shared_ptr<ui::Label> labelCount_;
  double width_ = 0;
  bool isShowPoint_ = false;
};

#pragma once

#include "app/shell/screens/BaseViewController.h"

// The coin store screen, where every "buy coins" button of the app leads: created fresh and
// pushed with the tab bar hidden. Buying coins is not offered yet: the screen shows its title
// and a note. Main thread only.
class CoinStoreVC : public BaseViewController {
  FOUNDATION_CLASS(CoinStoreVC)

 public:
  static constexpr const char* kTitle = "购买金币";
  static constexpr const char* kNotOfferedText = "暂未开放金币购买";

  void viewDidLoad() override;

  // Creates the screen and pushes it onto the navigation controller of `from` (animated, tab
  // bar hidden); nothing when `from` is in none.
  static void pushFrom(ui::ViewController& from);
};

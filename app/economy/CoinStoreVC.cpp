/*
 * Builds the coin store screen from a navigation title and one placeholder view as wide as the
 * screen, and pushes a fresh instance on request.
 */
#include "app/economy/CoinStoreVC.h"

#include "app/shell/views/DefaultView.h"
#include "app/shell/links/NamedScreens.h"
#include "platform/ui/screen.h"

void CoinStoreVC::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavStaus(1, kTitle, true);
  const double width = ui::Screen::main().bounds().width();
  view()->addSubview(foundation::make<DefaultView>(ui::Rect{0, 104, width, 300}, "poor", kNotOfferedText, ""));
}

void CoinStoreVC::pushFrom(ui::ViewController& from) { shell::pushHidingTabBar(from, foundation::make<CoinStoreVC>()); }

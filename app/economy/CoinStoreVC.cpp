#include "app/economy/CoinStoreVC.h"

#include "app/shell/DefaultView.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

void CoinStoreVC::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavStaus(1, kTitle, true);
  const double width = ui::Screen::main().bounds().width();
  view()->addSubview(foundation::make<DefaultView>(ui::Rect{0, 104, width, 300}, "poor", kNotOfferedText, ""));
}

void CoinStoreVC::pushFrom(ui::ViewController& from) {
  auto navigation = from.navigationController();
  if (!navigation) return;
  auto store = foundation::make<CoinStoreVC>();
  store->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(store, true);
}

#pragma once

#include <memory>
#include <string>

#include "app/shell/links/NamedScreens.h"
#include "platform/ui/view_controller.h"

// What other screens ask of a house's page (house's HouseDetailVC, registered by name). The
// house subsystem builds on the screens that open it, so they make it by name and reach it
// through this interface. Main thread only.
class HouseScreen {
 public:
  static constexpr const char* kClassName = "HouseDetailVC";

  virtual ~HouseScreen() = default;
  // The house whose page it is, set before the page is shown.
  virtual void setHouseID(std::string houseID) = 0;

  // A new page of that house; null while no house page is registered.
  static std::shared_ptr<ui::ViewController> make(const std::string& houseID) {
    return shell::makeScreenAs<HouseScreen>(kClassName, [&](HouseScreen& house) {
      house.setHouseID(houseID);
    });
  }
};

#pragma once

#include <string>

#include "app/shell/BaseViewController.h"

// One house's page. So far only which house it shows; the page comes with the house detail.
// Main thread only.
class HouseDetailVC : public BaseViewController {
  FOUNDATION_CLASS(HouseDetailVC)

 public:
  void setHouseID(std::string houseID) { houseID_ = std::move(houseID); }
  const std::string& houseID() const { return houseID_; }

 private:
  std::string houseID_;
};

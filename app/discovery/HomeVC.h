#pragma once

#include "app/shell/BaseTableViewController.h"

// The root screen of the home tab. Its list comes with the discovery screens.
class HomeVC : public BaseTableViewController {
  FOUNDATION_CLASS(HomeVC)
};

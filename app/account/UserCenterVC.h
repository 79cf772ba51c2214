#pragma once

#include "app/shell/BaseTableViewController.h"

// The root screen of the user-centre tab. Its content comes with the account screens.
class UserCenterVC : public BaseTableViewController {
  FOUNDATION_CLASS(UserCenterVC)
};

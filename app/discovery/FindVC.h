#pragma once

#include "app/shell/BaseTableViewController.h"

// The root screen of the find tab. Its rows and the drift-bottle count come with the discovery
// screens.
class FindVC : public BaseTableViewController {
  FOUNDATION_CLASS(FindVC)
};

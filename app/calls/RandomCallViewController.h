#pragma once

#include "app/shell/BaseViewController.h"

// The plain screen of the random-call area: the base screen and nothing more.
class RandomCallViewController : public BaseViewController {
  FOUNDATION_CLASS(RandomCallViewController)
};

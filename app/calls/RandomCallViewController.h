#pragma once

#include "app/shell/screens/BaseViewController.h"

// A screen of the random-call family that adds nothing to the base screen: it loads as every
// base screen does. The random calls themselves run on the call screen in random mode. Main
// thread only.
class RandomCallViewController : public BaseViewController {
  FOUNDATION_CLASS(RandomCallViewController)
};

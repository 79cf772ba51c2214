#pragma once

#include "app/shell/BaseViewController.h"

// The root screen of the rankings tab. Its rankings come with the discovery screens.
class RankingVC : public BaseViewController {
  FOUNDATION_CLASS(RankingVC)
};

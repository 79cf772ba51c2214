#pragma once

#include <string>

#include "app/shell/BaseViewController.h"

// An explanation page ("收徒说明", "经验值说明", "等级说明"), chosen by its title. So far only the
// title it was opened with; the page's picture comes with the mentoring guides. Main thread only.
class MactutorialViewController : public BaseViewController {
  FOUNDATION_CLASS(MactutorialViewController)

 public:
  void setTitleStr(std::string title) { titleStr_ = std::move(title); }
  const std::string& titleStr() const { return titleStr_; }

 private:
  std::string titleStr_;
};

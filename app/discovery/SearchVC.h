#pragma once

#include <string>

#include "app/shell/BaseViewController.h"

// The filter and search screen of the home list. So far only how it was opened; the screen
// comes with the search. Main thread only.
class SearchVC : public BaseViewController {
  FOUNDATION_CLASS(SearchVC)

 public:
  // The title of the personality type the home list filters by; "" for none.
  void setStrFigureLabel(std::string label) { strFigureLabel_ = std::move(label); }
  const std::string& strFigureLabel() const { return strFigureLabel_; }

 private:
  std::string strFigureLabel_;
};

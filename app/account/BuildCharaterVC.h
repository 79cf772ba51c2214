#pragma once

#include <string>

#include "app/shell/BaseViewController.h"

// The personality-type chooser. So far only how it was opened; the chooser comes with the
// account screens. Main thread only.
class BuildCharaterVC : public BaseViewController {
  FOUNDATION_CLASS(BuildCharaterVC)

 public:
  // The type title to preselect.
  void setStrFigureLabel(std::string label) { strFigureLabel_ = std::move(label); }
  const std::string& strFigureLabel() const { return strFigureLabel_; }
  // Loads the own profile before anything else.
  void setIsNeedGetInfo(bool needGetInfo) { isNeedGetInfo_ = needGetInfo; }
  bool isNeedGetInfo() const { return isNeedGetInfo_; }

 private:
  std::string strFigureLabel_;
  bool isNeedGetInfo_ = false;
};

#pragma once

#include <string>

#include "app/shell/BaseViewController.h"

// Another user's page. So far only which user it shows; the page comes with the account
// screens. Main thread only.
class PersonDetailVC : public BaseViewController {
  FOUNDATION_CLASS(PersonDetailVC)

 public:
  void setUserID(std::string userID) { userID_ = std::move(userID); }
  const std::string& userID() const { return userID_; }

 private:
  std::string userID_;
};

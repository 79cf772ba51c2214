#pragma once

#include <memory>
#include <string>

#include "app/shell/links/NamedScreens.h"
#include "platform/ui/view_controller.h"

// What other screens ask of the form that reports a user (account's FeedBackViewController in
// its report style, registered by name). Account builds on the screens that open it, so they
// make it by name and reach it through this interface. Main thread only.
class ReportScreen {
 public:
  static constexpr const char* kClassName = "FeedBackViewController";
  static constexpr int kReportStyle = 1;

  virtual ~ReportScreen() = default;
  virtual void setUpStytle(int style) = 0;
  // The reported user.
  virtual void setUserID(std::string userID) = 0;

  // A new report form about that user; null while no such form is registered.
  static std::shared_ptr<ui::ViewController> make(const std::string& userID) {
    return shell::makeScreenAs<ReportScreen>(kClassName, [&](ReportScreen& report) {
      report.setUpStytle(kReportStyle);
      report.setUserID(userID);
    });
  }
};

#pragma once

#include <memory>
#include <string>

#include "platform/ui/view_controller.h"

// What other screens ask of the page of one user (account's PersonDetailVC, registered by
// name). Account builds on the screens that open it, so they make it by name and reach it
// through this interface. Main thread only.
class PersonScreen {
 public:
  static constexpr const char* kClassName = "PersonDetailVC";

  virtual ~PersonScreen() = default;
  // The user whose page it is, set before the page is shown.
  virtual void setUserID(std::string userID) = 0;
  virtual const std::string& userID() const = 0;

  // A new page of that user; null while no person page is registered.
  static std::shared_ptr<ui::ViewController> make(const std::string& userID);
  // Pushes a new page of that user onto the navigation controller of `from`, animated, the
  // tab bar hidden; nothing without a page or a navigation controller.
  static void push(ui::ViewController& from, const std::string& userID);
};

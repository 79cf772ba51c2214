/*
 * Makes a person page by class name, sets its user before handing it out, and pushes it when
 * asked.
 */
#include "app/shell/links/PersonScreen.h"

#include "app/shell/links/NamedScreens.h"

std::shared_ptr<ui::ViewController> PersonScreen::make(const std::string& userID) {
  return shell::makeScreenAs<PersonScreen>(kClassName, [&](PersonScreen& page) { page.setUserID(userID); });
}

void PersonScreen::push(ui::ViewController& from, const std::string& userID) {
  shell::pushHidingTabBar(from, make(userID));
}

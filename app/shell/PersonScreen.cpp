#include "app/shell/PersonScreen.h"

#include "app/shell/NamedScreens.h"

std::shared_ptr<ui::ViewController> PersonScreen::make(const std::string& userID) {
  auto screen = shell::makeScreen(kClassName);
  auto page = std::dynamic_pointer_cast<PersonScreen>(screen);
  if (!page) return nullptr;
  page->setUserID(userID);
  return screen;
}

void PersonScreen::push(ui::ViewController& from, const std::string& userID) {
  shell::pushHidingTabBar(from, make(userID));
}

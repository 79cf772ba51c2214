#include "platform/ui/menu_controller.h"

#include <gtest/gtest.h>

#include "platform/testing/harness.h"

namespace {

TEST(MenuController, ChoosingHidesTheMenuThenRunsTheItem) {
  testkit::Harness h;
  auto& menu = ui::MenuController::shared();
  std::vector<std::string> chosen;
  menu.setMenuVisible(true, true);
  EXPECT_FALSE(menu.isMenuVisible()) << "an empty menu does not show";
  menu.setMenuItems({{"复制", [&] { chosen.push_back("copy"); }},
                     {"删除", [&] {
                        chosen.push_back(menu.isMenuVisible() ? "delete while shown" : "delete");
                        menu.setMenuItems({});
                      }}});
  EXPECT_FALSE(menu.choose("删除")) << "hidden";
  menu.setMenuVisible(true, true);
  EXPECT_FALSE(menu.choose("粘贴"));
  EXPECT_TRUE(menu.choose("删除"));
  EXPECT_FALSE(menu.isMenuVisible());
  EXPECT_EQ(chosen, std::vector<std::string>{"delete"});
  EXPECT_TRUE(menu.titles().empty());
}

}  // namespace

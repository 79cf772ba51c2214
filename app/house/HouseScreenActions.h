#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/shell/screens/BaseTableViewController.h"
#include "platform/ui/button.h"
#include "platform/ui/view_controller.h"

// What the house list and the house detail both do from a house card. Main thread only.
namespace house_actions {

inline constexpr const char* kSignInPath = "/velqo/housesign";
inline constexpr const char* kUpgradePath = "/velqo/upgradehouselevel";
inline constexpr const char* kWaitingText = "邀请已发出请，请耐心等待";

// The house lists' page: the bar in style 1 with the title and a back button on the house pink,
// and a grouped table with pull-down refresh only that runs from under the bar (64 points above
// the view's top) to the bottom of the screen.
void setUpTable(BaseTableViewController& screen, const std::string& title);

// The house screens' navigation bar: see-through ("alpha_0") while the screen is shown, the
// app's "nav_head.png" again when it goes away, dropping the view the screen put behind the bar.
void showClearBar(ui::ViewController& screen);
void restoreBar(BaseViewController& screen);

// Pushes the person page of the user, tab bar hidden.
void pushPerson(ui::ViewController& from, const std::string& userID);

// The card's invite button: while its title says an invitation waits ("等待..."), says so;
// else opens the invite popup for the house.
void invite(ui::ViewController& from, const ui::Button& sender, const std::string& houseID);

// Sends a sign-in (ShowHouseGradeView::kSignIn) or an upgrade with coins (kCoinUpgrade) of the
// house, under the screen's loading indicator; other kinds send nothing. A successful sign-in
// is counted with its reminders (HouseSignBook); a refused one has had the client's toast. A
// successful upgrade shows "升级成功", runs `upgraded` and sets the day reminders again; a
// failed one goes to the coin-shortage alert. Nothing runs once the screen is gone.
void gradeHouse(ui::ViewController& screen, std::int64_t kind, const std::string& houseID,
                std::function<void()> upgraded);

}  // namespace house_actions

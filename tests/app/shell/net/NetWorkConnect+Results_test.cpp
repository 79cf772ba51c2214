/*
 * Checks what the app does about the result code of a reply, for form posts, image uploads, audio
 * uploads and GETs to an outside address. Each table row gets a fresh ResultWorld, sends one
 * request through NetWorkConnect, answers it and lets the app run until idle. The outcome is read
 * as an Effects snapshot twice: inside the callback, where it must still be empty, and at the end,
 * where it must equal the row's expectation. A second test runs without a launched app to show
 * that an audio reply's toast survives the logout.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/account/profile/EditPersonInfoVC.h"
#include "app/account/login/LoginViewController.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/screens/CusTabBarController.h"
#include "app/shell/net/NetWorkConnect.h"
#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "tests/app/shell/screen_fixture.h"

namespace {

using foundation::Value;

enum class Operation { Form, Image, Audio, Outside };

// What the app did about a reply's result code.
struct Effects {
  bool loggedOut = false;
  int offlineReports = 0;
  bool disabledAlert = false;
  bool profileForm = false;
  std::string toast;  // "" for none

  // Comparing whole snapshots means an effect nobody expected fails a row just as a missing one
  // does.
  bool operator==(const Effects&) const = default;
};

// gtest prints a failed comparison through this operator; without it the message would show raw
// bytes instead of fields.
std::ostream& operator<<(std::ostream& out, const Effects& e) {
  return out << "{loggedOut " << e.loggedOut << ", offline " << e.offlineReports << ", alert " << e.disabledAlert
             << ", profile " << e.profileForm << ", toast \"" << e.toast << "\"}";
}

// Ends in "?" because the outside GET appends its parameters straight after the address.
constexpr const char* kOutsideAddress = "http://openapi.example.com/sns/userinfo?";

// One launched, logged-in app per case, answering through the fake server.
class ResultWorld {
 public:
  ResultWorld() : h(appBundle()) {
    registerAppClasses();
    // Saved before the launch, so the app comes up logged in and a later logout can be seen as a
    // change.
    UserModel::SaveLogIN(true);
    h.launch<CountingAppDelegate>();
    h.becomeActive();
  }

  // Reads the state of the app without changing it, so it can be called both in the callback and
  // at the end. Only the texts passed in are looked for; a toast with another text leaves the
  // field "".
  Effects effects(const std::vector<std::string>& toasts) {
    Effects e;
    auto root = AppDelegate::shareInstance()->window()->rootViewController();
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(root);
    // Counts as logged out only if the login flag is cleared and the login screen is on top of the
    // root navigation stack. One without the other gives false.
    e.loggedOut =
        !UserModel::logInState() && stack && std::dynamic_pointer_cast<LoginViewController>(stack->topViewController());
    // Adds 1 for each report whose state is "0". The request that a "report" row sends to this
    // same path carries no state, so it is not counted.
    for (const auto& report : server.sent(kOnlineStatePath)) e.offlineReports += report.param("state") == "0";
    e.disabledAlert = h.alertShowing() && h.alert().message() == "您的账号已经被禁用";
    if (auto tabs = AppGeneral::rootTabBar()) {
      // The form counts only as the top screen of a navigation controller presented over the tab
      // bar. Each failed cast gives null, which ends in false.
      auto presented = std::dynamic_pointer_cast<ui::NavigationController>(tabs->presentedViewController());
      auto form = presented ? std::dynamic_pointer_cast<EditPersonInfoVC>(presented->topViewController()) : nullptr;
      e.profileForm = form && form->isNeedFill();
    }
    for (const auto& text : toasts) {
      // If several of the texts are showing, the last one in the list wins.
      if (h.overlays().showing(text)) e.toast = text;
    }
    return e;
  }

  // Must stay declared before the server, which is built from h.http(); members are initialised in
  // this order and destroyed in reverse.
  testkit::Harness h;
  demo::FakeAppServer server{h.http()};
};

TEST(NetWorkConnectResults, EachOperationGivesTheResultCodesItsOwnMeaningAfterTheCallback) {
  struct Case {
    const char* name;
    Operation operation;
    const char* path;
    Value reply;
    Effects expected;
  };
  const Value denied{{"result", 0}, {"msg", "余额不足"}};
  const Effects none;
  const Effects toast{.toast = "余额不足"};
  const Effects dataError{.toast = kDataErrorText};
  const Effects logout{.loggedOut = true, .toast = ""};
  const Effects logoutOffline{.loggedOut = true, .offlineReports = 1, .toast = ""};
  const Effects disabled{.loggedOut = true, .offlineReports = 1, .disabledAlert = true, .toast = ""};
  // Used where the request is itself the online-state report: its 203 logs out and alerts, but
  // sends no further report.
  const Effects disabledWithoutReport{.loggedOut = true, .disabledAlert = true, .toast = ""};
  const Effects profile{.profileForm = true, .toast = ""};
  // The message goes along with each code, so a row that expects no toast shows that the text was
  // ignored, not that it was absent.
  const auto code = [](int result) { return Value{{"result", result}, {"msg", "余额不足"}}; };
  // A quiet path holds back the toast of result 0 but not the meaning of 202 or 204. Paths are
  // matched exactly: "/velqo/shake" is quiet, "velqo/shake" is not. Code 204 opens the profile
  // form for form posts, is a plain toast for uploads and does nothing for the outside GET. An
  // image's 201 logs out without an offline report, while a form's or an audio's sends one.
  const Case cases[] = {
      {"form 1", Operation::Form, "velqo/a", code(1), none},
      {"form 0", Operation::Form, "velqo/a", denied, toast},
      {"form 0 without msg", Operation::Form, "velqo/a", Value{{"result", 0}}, dataError},
      {"form without result", Operation::Form, "velqo/a", Value::object(), dataError},
      {"form 0 on a quiet path", Operation::Form, "/velqo/shake", denied, none},
      {"form 0 on a quiet path's look-alike", Operation::Form, "velqo/shake", denied, toast},
      {"form 201", Operation::Form, "velqo/a", code(201), logoutOffline},
      {"form 202", Operation::Form, "velqo/a", code(202), disabled},
      {"form 203", Operation::Form, "velqo/a", code(203), disabled},
      {"form 204", Operation::Form, "velqo/a", code(204), profile},
      {"form 202 on a quiet path", Operation::Form, "velqo/friendinfo/", code(202), disabled},
      {"form 204 on a quiet path", Operation::Form, "/velqo/shake", code(204), profile},
      {"report 201", Operation::Form, kOnlineStatePath, code(201), logout},
      {"report 203", Operation::Form, kOnlineStatePath, code(203), disabledWithoutReport},
      {"image 1", Operation::Image, "uploadimage/", code(1), none},
      {"image 201", Operation::Image, "uploadimage/", code(201), logout},
      {"image 202", Operation::Image, "uploadimage/", code(202), disabled},
      {"image 204", Operation::Image, "uploadimage/", code(204), toast},
      {"image 0 without msg", Operation::Image, "uploadimage/", Value{{"result", 0}}, dataError},
      {"audio 1", Operation::Audio, "/uploadaudio", code(1), none},
      {"audio 0", Operation::Audio, "/uploadaudio", denied, toast},
      // The toast comes first, and the login screen that the logout puts up takes it down as
      // it loads (AudioShowsItsToastBeforeLoggingOut shows it).
      {"audio 201", Operation::Audio, "/uploadaudio", code(201), logoutOffline},
      {"audio 203", Operation::Audio, "/uploadaudio", code(203), disabled},
      {"audio 204", Operation::Audio, "/uploadaudio", code(204), toast},
      {"outside 0", Operation::Outside, "", denied, none},
      {"outside 201", Operation::Outside, "", code(201), logoutOffline},
      {"outside 202", Operation::Outside, "", code(202), disabled},
      {"outside 204", Operation::Outside, "", code(204), none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResultWorld world;
    // Starts out different from an empty Effects, so a callback that never runs fails the check
    // below instead of passing it.
    Effects atCallback{.loggedOut = true, .toast = ""};
    Value replied;
    // Captures locals by reference, which holds because the reply is delivered by runUntilIdle in
    // the same round of the loop.
    auto done = [&](const Value& reply, const std::optional<net::Error>&) {
      replied = reply;
      atCallback = world.effects({"余额不足", kDataErrorText});
    };
    auto client = NetWorkConnect::manager();
    switch (c.operation) {
      case Operation::Form:
        client->postDataWith({}, c.path, done);
        break;
      case Operation::Image:
        client->postImageWith("jpeg", {}, c.path, "file", done);
        break;
      case Operation::Audio: {
        // The audio upload takes a path, not bytes, so the file has to exist before the call.
        const std::string recording = foundation::files::documentsDir() + "/voice.mp3";
        ASSERT_TRUE(foundation::files::writeAtomic(recording, "mp3"));
        client->postAudioDataWith({}, c.path, recording, done);
        break;
      }
      case Operation::Outside:
        client->WXLoginaWith({{"openid", "o"}}, kOutsideAddress, done);
        break;
    }
    if (c.operation == Operation::Outside) {
      // This address is not the app server's, so the request is caught at the HTTP layer and
      // answered with plain JSON text.
      auto call = world.h.http().expect("sns/userinfo");
      ASSERT_TRUE(call);
      call.respond(200, {{"Content-Type", "text/plain"}}, foundation::json::compact(c.reply));
    } else {
      auto& request = world.server.expect(c.path);
      ASSERT_TRUE(request);
      request.reply(c.reply);
    }
    world.h.runUntilIdle();

    EXPECT_EQ(replied, c.reply);
    EXPECT_EQ(atCallback, Effects()) << "the callback runs before any of it";
    EXPECT_EQ(world.effects({"余额不足", kDataErrorText}), c.expected);
  }
}

// Without a window to put the login screen in, the toast stays up beside the logout.
TEST(NetWorkConnectResults, AudioShowsItsToastBeforeLoggingOut) {
  testkit::Harness h(appBundle());
  registerAppClasses();
  demo::FakeAppServer server(h.http());
  UserModel::SaveLogIN(true);
  const std::string recording = foundation::files::documentsDir() + "/voice.mp3";
  ASSERT_TRUE(foundation::files::writeAtomic(recording, "mp3"));
  // No callback is given: the result code is acted on all the same.
  NetWorkConnect::manager()->postAudioDataWith({}, "/uploadaudio", recording, nullptr);
  server.expect("/uploadaudio").reply({{"result", 201}, {"msg", "请重新登录"}});
  h.runUntilIdle();
  EXPECT_TRUE(h.overlays().showing("请重新登录"));
  EXPECT_FALSE(UserModel::logInState());
  // Exactly one report, and the next line checks that it says offline.
  ASSERT_EQ(server.sent(kOnlineStatePath).size(), 1u);
  EXPECT_EQ(server.sent(kOnlineStatePath)[0].param("state"), "0");
}

}  // namespace

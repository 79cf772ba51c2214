// The application server's own record of the user, shared by the profile and the VIP answers.

#include "demo/appserver/OwnProfile.h"

#include <gtest/gtest.h>

#include "app/shell/net/NetWorkConnect.h"
#include "demo/appserver/account/AccountHandlers.h"
#include "demo/appserver/account/ProfileHandlers.h"
#include "demo/appserver/economy/VipHandlers.h"
#include "platform/foundation/value.h"
#include "tests/app/shell/app_server_fixture.h"

namespace {

using demo::AccountHandlers;
using demo::OwnProfile;
using demo::ProfileHandlers;
using demo::ServerReply;
using demo::VipHandlers;

// Installs the profile and the VIP handlers over one shared user record, then asks for my-info
// through the app's network layer to see what both have written. The account handlers are made
// first, the profile handlers take them, and the VIP handlers take the record the profile handlers
// own. Each post waits for its answer, so a change is in place before the next request.
class SharedOwnProfile : public AppServerLoopback {
 protected:
  Answer post(const char* path, foundation::Value parameters = foundation::Value::object()) {
    return await([&](auto done) { NetWorkConnect::manager()->postDataWith(parameters, path, done); });
  }
};

TEST_F(SharedOwnProfile, ProfileChangesAndTheVipGrantShowInOneMyInfoAnswer) {
  auto profiles = ProfileHandlers::install(*loopback, AccountHandlers::install(*loopback));
  auto vip = VipHandlers::install(*loopback, profiles->own());
  // Starting at level 0 makes the level 1 read below the work of the exchange.
  vip->setUser({{"user_id", "500"}, {"vip_level", 0}});
  post("velqo/updateinfo/", {{"nickname", "Lan"}});
  post(VipHandlers::kExchangePath, {{"recharge_type", 41}});

  // A single answer has to carry the user set through the VIP handlers, the nickname sent to the
  // profile path and the VIP grant.
  const Answer info = post(OwnProfile::kMyInfoPath);
  EXPECT_EQ(foundation::textOf(foundation::get(info.reply, "user_id")), "500");
  EXPECT_EQ(foundation::textOf(foundation::get(info.reply, "nickname")), "Lan");
  EXPECT_EQ(foundation::longLongValue(foundation::get(info.reply, "vip_level")), 1);
  EXPECT_EQ(foundation::textOf(foundation::get(info.reply, "vip_end_time")), VipHandlers::kGrantedEndTime);
  EXPECT_EQ(foundation::longLongValue(foundation::get(info.reply, "result")), 1);
}

TEST_F(SharedOwnProfile, AScriptedAnswerReachesWhicheverHandlersItWasGivenTo) {
  auto profiles = ProfileHandlers::install(*loopback, AccountHandlers::install(*loopback));
  auto vip = VipHandlers::install(*loopback, profiles->own());
  // Scripted through the VIP handlers but asked for by the record's own path constant, so both
  // constants must name the same request.
  vip->scriptNext(VipHandlers::kMyInfoPath, ServerReply::json({{"result", 0}, {"msg", "失败"}}));
  EXPECT_EQ(foundation::longLongValue(foundation::get(post(OwnProfile::kMyInfoPath).reply, "result")), 0);
  // The script serves one request; the second is answered from the record again.
  EXPECT_EQ(foundation::longLongValue(foundation::get(post(OwnProfile::kMyInfoPath).reply, "result")), 1);
}

}  // namespace

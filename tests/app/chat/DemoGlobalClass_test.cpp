/*
 * Checks the app-wide chat settings, the entries kept per account, the choice of app key and
 * token, and login. Values are written through the shared DemoGlobalClass and read back through it
 * or straight from UserDefaults and the Keychain, which shows where they land. The configuration
 * tests put their files and the remote parameter in place before they ask for the shared instance.
 * The login tests set the user in UserModel and call logIn(); where an outcome is awaited, they
 * move the harness clock and run pending work before they look.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/shell/links/ChatNotifications.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/files.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/keychain.h"
#include "platform/services/remote_config.h"
#include "tests/app/chat/chat_fixture.h"

namespace {

void writeAppConfig(const std::string& path, const std::string& key, const std::string& token) {
  foundation::Value config = foundation::Value::object();
  config["appKey"] = key;
  config["appToken"] = token;
  foundation::files::writeAtomic(path, foundation::plist::write(config));
}

// The bundle's file is the source and the one in the documents folder its copy. The configuration
// tests write one or both to see which of them is read.
std::string bundledAppConfig(testkit::Harness& h) { return h.bundleRoot() + "/AppConfig.plist"; }
std::string copiedAppConfig() { return foundation::files::documentsDir() + "/AppConfig.plist"; }

}  // namespace

class DemoGlobalClassTest : public ChatTest {
 protected:
  std::shared_ptr<DemoGlobalClass> global() { return DemoGlobalClass::sharedInstance(); }
};

TEST_F(DemoGlobalClassTest, SettingsReadTheirDefaultsWhenAbsent) {
  EXPECT_TRUE(global()->isMessageSound());
  EXPECT_TRUE(global()->isMessageShake());
  EXPECT_FALSE(global()->isPlayEar());
  EXPECT_EQ(global()->loginAuthType(), 1u);
  // A stored 0 reads back as 1, just as the absent entry did, so zero cannot be told from unset.
  foundation::UserDefaults::standard().set(kUserDefaultLoginAuthTypeKey, 0);
  EXPECT_EQ(global()->loginAuthType(), 1u);
  global()->setIsMessageSound(false);
  global()->setIsPlayEar(true);
  EXPECT_FALSE(global()->isMessageSound());
  EXPECT_TRUE(global()->isPlayEar());
}

TEST_F(DemoGlobalClassTest, ProfileEntriesBelongToTheStoredAccount) {
  global()->setUserName("10001");
  global()->setNickName("Ann");
  global()->setDataVersion(7);
  // The key is the stored user name, an underscore and the entry's name, so setUserName() must
  // come before the profile setters.
  EXPECT_EQ(foundation::UserDefaults::standard().stringFor("10001_nickName"), "Ann");
  // Changing the account hides version 7 without erasing it: 30003 reads 0, and 10001 finds its 7
  // again.
  global()->setUserName("30003");
  EXPECT_EQ(global()->nickName(), "");
  EXPECT_EQ(global()->dataVersion(), 0u);
  global()->setUserName("10001");
  EXPECT_EQ(global()->dataVersion(), 7u);
  // A null name removes the entry instead of storing an empty text.
  global()->setNickName(std::nullopt);
  EXPECT_TRUE(foundation::UserDefaults::standard().object("10001_nickName").is_null());
}

TEST_F(DemoGlobalClassTest, PasswordGoesToTheSecureStoreOnly) {
  global()->setUserPassword("10001");
  EXPECT_EQ(global()->userPassword(), "10001");
  EXPECT_TRUE(foundation::UserDefaults::standard().object("UserDefault_UserPwd").is_null());
  EXPECT_EQ(services::Keychain::read(kChatSecretService, kChatPasswordAccount), "10001");
  global()->setUserPassword(std::nullopt);
  EXPECT_EQ(global()->userPassword(), "");
}

TEST(DemoGlobalClassConfig, ParameterWinsWholeOverTheFile) {
  testkit::Harness h;
  writeAppConfig(bundledAppConfig(h), "file-key", "file-token");
  // The parameter holds a key but no token. The token then stays unset and is not filled in from
  // the file: the two sources are not mixed field by field.
  services::RemoteConfig::shared().set(kIMDetailsParameter, R"({"appKey":"remote-key"})");
  const auto global = DemoGlobalClass::sharedInstance();
  EXPECT_EQ(global->appKey(), "remote-key");
  EXPECT_EQ(global->appToken(), std::nullopt);
  EXPECT_TRUE(foundation::files::exists(copiedAppConfig())) << "copied all the same";
  EXPECT_FALSE(h.logs().contains("file-token"));
}

TEST(DemoGlobalClassConfig, AnOlderCopyIsUsedAndNeverRefreshed) {
  testkit::Harness h;
  writeAppConfig(bundledAppConfig(h), "new-key", "new-token");
  foundation::files::createDirectories(foundation::files::documentsDir());
  writeAppConfig(copiedAppConfig(), "old-key", "old-token");
  const auto global = DemoGlobalClass::sharedInstance();
  EXPECT_EQ(global->appKey(), "old-key");
  EXPECT_EQ(global->appToken(), "old-token");
  EXPECT_FALSE(h.logs().contains("old-token")) << "the token is never logged";
}

TEST_F(DemoGlobalClassTest, LoginWithoutConfigurationReportsTheRefusal) {
  // The blank in front and the line break behind are stripped: the password stored below is plain
  // 10001.
  UserModel::sharedInstance()->setUserID(" 10001\n");
  DemoGlobalClass::logIn();
  h.advance(1);
  h.runUntilIdle();
  const auto* connected = h.notifications().last(kNotificationConnected);
  ASSERT_NE(connected, nullptr);
  EXPECT_EQ(chatErrorOf(connected->object).errorCode(), 170002);
  EXPECT_EQ(global()->userName(), "") << "a failed login stores no account";
  EXPECT_EQ(global()->userPassword(), "10001");
  EXPECT_EQ(global()->loginAuthType(), 1u);
}

TEST_F(DemoGlobalClassTest, NoLoginForABlankUserOrWithTheServiceClosed) {
  // Three spaces trim to nothing, so no password is stored and no result is posted, not even after
  // the wait.
  UserModel::sharedInstance()->setUserID("   ");
  DemoGlobalClass::logIn();
  h.advance(1);
  h.runUntilIdle();
  EXPECT_EQ(h.notifications().count(kNotificationConnected), 0u);
  EXPECT_EQ(global()->userPassword(), "");

  UserModel::sharedInstance()->setUserID("30003");
  services::RemoteConfig::shared().set(kIMDetailsParameter, R"({"isCloseIM":1})");
  // An account is stored first so that the logout has something to clear; with no name stored, the
  // last check would pass without any logout.
  global()->setUserName("10001");
  DemoGlobalClass::logIn();
  h.advance(1);
  h.runUntilIdle();
  EXPECT_EQ(h.notifications().count(kNotificationConnected), 0u);
  EXPECT_EQ(helper->userName(), kAccount) << "the store of another user is not opened";
  EXPECT_EQ(global()->userName(), "") << "logged out instead";
}

TEST_F(DemoGlobalClassTest, LoginOfTheOpenUserKeepsTheStoreAndItsRows) {
  helper->addNewMessage(textMessage("kept"), "");
  // Keeps the session object itself. The check after the login compares pointers, so it fails if
  // the list was rebuilt from the store, even with equal contents.
  const auto row = helper->sessionDic().at(kPeer);
  UserModel::sharedInstance()->setUserID(kAccount);
  DemoGlobalClass::logIn();
  EXPECT_EQ(helper->sessionDic().at(kPeer), row);
  UserModel::sharedInstance()->setUserID("30003");
  // The clock is not moved before the checks: logIn() has switched the store to 30003 by the time
  // it returns.
  DemoGlobalClass::logIn();
  EXPECT_EQ(helper->userName(), "30003");
  EXPECT_TRUE(helper->getMyCustomSession().empty());
}

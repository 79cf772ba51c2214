/*
 * Follows the app's user from a login reply into storage and back. modelObjectWithDictionary
 * builds a model, reloadWithModel stores it and makes a new shared user from it, and restart
 * forces the next read to come from storage. The user and the login flag lie in the user defaults,
 * the password and the payout account in the secure store. The tests of display texts and editable
 * fields work on a model alone, without the shared user.
 */
#include "app/shell/models/UserModel.h"

#include <gtest/gtest.h>

#include "platform/foundation/base64.h"
#include "platform/foundation/files.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/keychain.h"
#include "tests/app/shell/shell_fixture.h"

namespace {

using foundation::UserDefaults;
using foundation::Value;

class User : public Shell {
 protected:
  // What the next launch of the app sees.
  void restart() {
    // Both steps are needed: the defaults are read afresh and the shared objects are dropped. If
    // the old shared user stayed alive, it would answer from memory and the tests would prove
    // nothing about storage.
    UserDefaults::standard().reloadForTest();
    foundation::resetShared();
  }

  std::string preferencesFile() const { return root_ + "/sandbox/Library/Preferences/com.velqo.app.plist"; }
};

// A login reply with every field of the user.
Value loginReply() {
  // user_id and user_type_id are numbers here but come back as the texts "10086" and "3". A key
  // added here must also appear in the dictionary form, since the first test compares the two
  // sizes.
  return Value{{"result", 1},
               {"msg", "登录成功"},
               {"user_id", 10086},
               {"telephone", "13800138000"},
               {"tags", "旅行,音乐"},
               {"nick_name", "小明"},
               {"head_image", "http://img.velqo.cn/h.png"},
               {"signature", "你好"},
               {"occupation", "设计师"},
               {"birthday", "1995-05-20"},
               {"alipay_account", "xiaoming@example.com"},
               {"head_image_value", "h.png"},
               {"vip_end_time", "2016-12-31"},
               {"amount", 9.5},
               {"coin_count", 1200},
               {"sex", 1},
               {"level", 7},
               {"chat_coin", 30},
               {"vip_level", 2},
               {"experie_value", 350},
               {"harass", 1},
               {"charm_level", 4},
               {"money_coin_count", 88.8},
               {"is_authened", 2},
               {"hide_watchman", 1},
               {"is_send_active_msg", 1},
               {"audio_sign_visit_path", "http://img.velqo.cn/v.mp3"},
               {"audio_sign_duration", 12},
               {"audio_sign", "v.mp3"},
               {"user_type_text", "文艺青年"},
               {"hobby", "摄影"},
               {"user_type_id", 3}};
}

TEST_F(User, SurvivesARestartThroughUserDefaultsOnDisk) {
  const auto model = UserModel::modelObjectWithDictionary(loginReply());
  ASSERT_EQ(model->result(), 1);
  UserModel::reloadWithModel(*model);
  UserModel::SaveLogIN(true);
  UserModel::setPsw("abc123");
  // Taken from the shared user, not from the model passed in, so it already shows what
  // reloadWithModel made of it.
  const Value before = UserModel::sharedInstance()->dictionaryRepresentation();
  EXPECT_EQ(before.size(), loginReply().size());

  restart();
  const auto user = UserModel::sharedInstance();
  EXPECT_EQ(user->dictionaryRepresentation(), before);
  EXPECT_EQ(user->userID(), "10086");
  EXPECT_EQ(user->figureID(), "3");
  EXPECT_EQ(user->moneyIntegral(), 88.8);
  EXPECT_TRUE(UserModel::logInState());
  EXPECT_EQ(UserModel::psw(), "abc123");

  // Decoding the stored bytes once gives the archive as plain text, so the two searches below can
  // look for a key name and for the account directly.
  const auto stored = foundation::base64::decode(UserDefaults::standard().dataFor(kUserInformationKey));
  ASSERT_TRUE(stored) << "stored as the bytes of a Base64 text";
  EXPECT_NE(stored->find("\"nick_name\""), std::string::npos) << "archived under the reply keys";
  EXPECT_EQ(stored->find("xiaoming@example.com"), std::string::npos) << "the payout account is in the secure store";
  // The account is missing from the archive but the restarted user still has it, so it must have
  // been joined in from the secure store.
  EXPECT_EQ(user->alipayAccont(), "xiaoming@example.com");
}

TEST_F(User, ThePayoutAccountBelongsToItsUserAndGoesWhenCleared) {
  auto first = UserModel::modelObjectWithDictionary(Value{{"user_id", 1}, {"alipay_account", "a@example.com"}});
  UserModel::reloadWithModel(*first);
  // The second user's reply has no account; the one stored for user 1 must not fill the gap.
  auto second = UserModel::modelObjectWithDictionary(Value{{"user_id", 2}});
  UserModel::reloadWithModel(*second);
  EXPECT_EQ(UserModel::sharedInstance()->alipayAccont(), "") << "another user does not see it";

  // Going back to user 1 stores the account again, and the restart shows that it is found by that
  // user and not just held in memory.
  UserModel::reloadWithModel(*first);
  restart();
  EXPECT_EQ(UserModel::sharedInstance()->alipayAccont(), "a@example.com");
  first->setAlipayAccont("");
  UserModel::reloadWithModel(*first);
  restart();
  EXPECT_EQ(UserModel::sharedInstance()->alipayAccont(), "");
}

TEST_F(User, ReloadingBuildsANewSharedUserAndLeavesHoldersTheOldOne) {
  EXPECT_EQ(UserModel::sharedInstance()->userID(), "") << "nothing stored: an empty user";
  const auto old = UserModel::sharedInstance();
  // The change is made on a copy, because other holders may still share the old object; the last
  // check shows that it stayed untouched.
  auto changed = old->copyWithZone();
  changed->setAlipayAccont("13800138000");
  UserModel::reloadWithModel(*changed);
  EXPECT_NE(UserModel::sharedInstance(), old);
  EXPECT_EQ(UserModel::sharedInstance()->alipayAccont(), "13800138000");
  EXPECT_EQ(old->alipayAccont(), "");
}

TEST_F(User, AStoredUserThatDoesNotReadStartsEmpty) {
  // Each text fails one stage later than the one before: it is not Base64, it decodes but is no
  // archive, it is an archive but of another class.
  const std::string cases[] = {
      "not base64!",
      foundation::base64::encode("not an archive"),
      foundation::base64::encode(R"({"$class":"PersonInfoModel","nick_name":"x"})"),
  };
  for (const auto& stored : cases) {
    SCOPED_TRACE(stored);
    UserDefaults::standard().set(kUserInformationKey, foundation::makeData(stored));
    // The bad text was written straight to the defaults, so the shared user has to be read again
    // before it is looked at.
    UserModel::reloadNew();
    EXPECT_EQ(UserModel::sharedInstance()->dictionaryRepresentation(),
              UserModel::modelObjectWithDictionary(Value())->dictionaryRepresentation());
  }
}

TEST_F(User, MessageUserData) {
  struct Case {
    const char* name;
    Value reply;
    const char* userData;
  };
  // The text is head image, nickname and sex joined by "SPTKEY", with "K" in place of an empty or
  // missing head image or nickname. The sex is cut to a whole number, so 1.0 gives 1 and 2.6 gives
  // 2, and a missing one gives 0.
  const Case cases[] = {
      {"female with head and nickname", Value{{"sex", 2}, {"head_image", "http://h.cn/1.png"}, {"nick_name", "小红"}},
       "http://h.cn/1.pngSPTKEY小红SPTKEY2"},
      {"female with neither", Value{{"sex", 2}}, "KSPTKEYKSPTKEY2"},
      {"empty texts", Value{{"sex", 1.0}, {"head_image", ""}, {"nick_name", ""}}, "KSPTKEYKSPTKEY1"},
      {"no sex", Value{{"nick_name", "小明"}}, "KSPTKEY小明SPTKEY0"},
      {"fractional sex", Value{{"sex", 2.6}}, "KSPTKEYKSPTKEY2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // getUserData takes no model and reads the shared user, so each case has to be made the shared
    // one first.
    UserModel::reloadWithModel(*UserModel::modelObjectWithDictionary(c.reply));
    EXPECT_EQ(UserModel::getUserData(), c.userData);
  }
}

TEST_F(User, DisplayTexts) {
  struct Case {
    Value reply;
    const char* sex;
    const char* name;
    const char* telephone;
    const char* mobile;
  };
  // getTelephone keeps three characters and hides the next four once there are at least nine:
  // "123456789" gives "123****89", while eight stay as they are. getMoble groups the eleven-digit
  // number as 3-4-4 and leaves the other lengths alone. Sex 0 reads as 女 but adds no title to the
  // name, and without a nickname the name is empty, not a title alone.
  const Case cases[] = {
      {Value{{"sex", 1}, {"nick_name", "小明"}, {"telephone", "13800138000"}}, "男", "小明先生", "138****8000",
       "138 0013 8000"},
      {Value{{"sex", 2}, {"nick_name", "小红"}, {"telephone", "12345678"}}, "女", "小红女士", "12345678", "12345678"},
      {Value{{"sex", 0}, {"nick_name", "小明"}, {"telephone", "123456789"}}, "女", "小明", "123****89", "123456789"},
      {Value{{"sex", 1}, {"telephone", "+8613800138000"}}, "男", "", "+86****0138000", "+8613800138000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    const auto user = UserModel::modelObjectWithDictionary(c.reply);
    EXPECT_EQ(user->getSex(), c.sex);
    EXPECT_EQ(user->getName(), c.name);
    EXPECT_EQ(user->getTelephone(), c.telephone);
    EXPECT_EQ(user->getMoble(), c.mobile);
  }
  EXPECT_EQ(UserModel::getDefalutNickName(1), "Velqo男神");
  EXPECT_EQ(UserModel::getDefalutNickName(2), "Velqo女神");
  EXPECT_EQ(UserModel::getDefalutNickName(0), "Velqo女神");
}

TEST_F(User, GettersAndEditableProfile) {
  const auto user = UserModel::modelObjectWithDictionary(
      Value{{"experie_value", 0}, {"nick_name", "小明"}, {"head_image_value", nullptr}, {"user_type_id", 7}});
  EXPECT_EQ(user->experieValue(), 1) << "never below 1";
  EXPECT_EQ(user->tags(), "");
  EXPECT_FALSE(user->dictionaryRepresentation().contains("msg"));
  // Unlike msg, which is left out when it has no value, tags is written as an empty text.
  EXPECT_EQ(user->dictionaryRepresentation()["tags"], "");
  // The whole dictionary is compared, so exactly these ten keys go out. A field without a value is
  // sent as an empty text, the number 7 becomes "7", and experie_value is not among them.
  EXPECT_EQ(user->dicParams(), (Value{{"head_image", ""},
                                     {"nick_name", "小明"},
                                     {"birthday", ""},
                                     {"signature", ""},
                                     {"occupation", ""},
                                     {"tags", ""},
                                     {"audio_sign", ""},
                                     {"hobby", ""},
                                     {"user_type_text", ""},
                                     {"user_type_id", "7"}}));
}

TEST_F(User, LoginFlagIsStoredOrRemoved) {
  EXPECT_FALSE(UserModel::logInState());
  UserModel::SaveLogIN(true);
  EXPECT_TRUE(UserModel::logInState());
  UserModel::SaveLogIN(false);
  // Logging out removes the key instead of storing false, and the restart below shows that the
  // removal lasts.
  EXPECT_TRUE(UserDefaults::standard().object(kLoginStateKey).is_null());
  restart();
  EXPECT_FALSE(UserModel::logInState());
}

TEST_F(User, ThePasswordLivesInTheSecureStoreNotInUserDefaults) {
  EXPECT_EQ(UserModel::psw(), "");
  UserModel::setPsw("first-pass");
  // A second password replaces the first one; the reads below must give only the newer.
  UserModel::setPsw("s3cret-pass");
  // The login flag gives the defaults something to save, so that there is a preferences file to
  // search for the password.
  UserModel::SaveLogIN(true);
  EXPECT_EQ(UserModel::psw(), "s3cret-pass");
  EXPECT_TRUE(UserDefaults::standard().object(kLoginPasswordKey).is_null());
  const auto preferences = foundation::files::read(preferencesFile());
  ASSERT_TRUE(preferences);
  EXPECT_EQ(preferences->find("s3cret-pass"), std::string::npos);

  UserModel::setPsw("");
  EXPECT_EQ(UserModel::psw(), "");
  // psw gives an empty text both for an empty entry and for none, so the secure store is asked
  // directly whether the entry is gone.
  EXPECT_EQ(services::Keychain::read("velqo", kLoginPasswordKey), std::nullopt);
}

}  // namespace

/*
 * Keeps the user's profile, payout account, password and login state between runs, and shapes the
 * profile for display and requests. Saving splits a model: the profile goes as a base64 archive
 * into user defaults, the payout account into the secure store. The shared object is then rebuilt
 * from both, so what screens see is what was stored. Login state and password have their own
 * entries, which saving a profile does not touch.
 */
#include "app/shell/models/UserModel.h"

#include "platform/foundation/base64.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/format.h"
#include "platform/foundation/shared.h"
#include "platform/foundation/text.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/keychain.h"

namespace {

using foundation::UserDefaults;
using foundation::Value;

// The secure-store service under which the app keeps its own secrets.
constexpr const char* kKeychainService = "velqo";

// The secure-store account of a user's payout account; it is kept there, not in the archive in
// user defaults.
std::string payoutAccountKey(const std::string& userID) { return "ALIPAY_ACCOUNT_" + userID; }

// What a message shows for an empty head image or nickname.
constexpr const char* kEmptyPart = "K";

}  // namespace

// Hands over restored as the maker, so the shared user starts from the saved profile rather than
// empty.
std::shared_ptr<UserModel> UserModel::sharedInstance() {
  return foundation::Shared<UserModel>::instance(&UserModel::restored);
}

std::shared_ptr<UserModel> UserModel::restored() {
  // Undoes the steps of reloadWithModel in reverse: base64 first, then the archive. If either
  // fails, the method falls through to a new, empty model.
  const auto archived = foundation::base64::decode(UserDefaults::standard().dataFor(kUserInformationKey));
  if (archived) {
    if (auto model = foundation::archive::unarchive<UserModel>(*archived)) {
      // The archive leaves the payout account out, so it is added here. The lookup needs the user
      // id and can only follow unarchiving; with no stored account the model is returned without
      // one.
      if (auto account = services::Keychain::read(kKeychainService, payoutAccountKey(model->userID()))) {
        model->setAlipayAccont(*account);
      }
      return model;
    }
  }
  return foundation::make<UserModel>();
}

void UserModel::reloadWithModel(const UserModel& model) {
  // Must come before reloadNew, which reads the account back from the secure store; stored later,
  // the new shared user would carry the previous account.
  storePayoutAccount(model);
  auto& defaults = UserDefaults::standard();
  // The bytes written are base64 text, the form restored decodes. Change both together, or
  // profiles already saved can no longer be read.
  defaults.set(kUserInformationKey,
               foundation::makeData(foundation::base64::encode(foundation::archive::archivedData(model))));
  defaults.synchronize();
  // Kept last because the model passed in may be the shared object itself, which this call
  // replaces.
  reloadNew();
}

void UserModel::storePayoutAccount(const UserModel& model) {
  const std::string key = payoutAccountKey(model.userID());
  const std::string account = model.alipayAccont();
  // An empty account deletes the entry, so clearing it in the model also clears it for the next
  // restore.
  if (account.empty()) {
    services::Keychain::remove(kKeychainService, key);
    return;
  }
  // Update overwrites an existing entry, and add runs only when there is none. For user id "42"
  // the entry is "ALIPAY_ACCOUNT_42", so each user id has its own account.
  if (services::Keychain::update(kKeychainService, key, account) == services::KeychainStatus::NotFound) {
    services::Keychain::add(kKeychainService, key, account);
  }
}

// Replaces the shared object instead of changing it: code still holding the earlier pointer keeps
// the old values and must call sharedInstance again.
void UserModel::reloadNew() { foundation::Shared<UserModel>::reset(restored()); }

void UserModel::SaveLogIN(bool loggedIn) {
  auto& defaults = UserDefaults::standard();
  if (loggedIn) {
    defaults.set(kLoginStateKey, true);
  } else {
    // Logged out is stored as a missing key, not as false. The profile and the password stay in
    // place.
    defaults.remove(kLoginStateKey);
  }
  defaults.synchronize();
}

bool UserModel::logInState() { return UserDefaults::standard().boolFor(kLoginStateKey); }

std::string UserModel::getUserData() {
  const auto user = sharedInstance();
  const std::string head = user->headimgpath();
  const std::string nickname = user->nicename();
  // Joins head image, nickname and sex with "SPTKEY". When both texts are empty and the sex is 1,
  // the result is "KSPTKEYKSPTKEY1", so there are three parts even then.
  return foundation::format("%@SPTKEY%@SPTKEY%ld", head.empty() ? kEmptyPart : head,
                            nickname.empty() ? kEmptyPart : nickname, foundation::longLongValue(user->sex()));
}

std::string UserModel::getDefalutNickName(std::int64_t sex) {
  // Every sex but 1 gets the female form, including 0 for unknown.
  return foundation::Bundle::main().name() + (sex == 1 ? "男神" : "女神");
}

std::string UserModel::psw() {
  // "" means that no password could be read. The entry is not tied to a user id, so there is one
  // password for the app.
  return services::Keychain::read(kKeychainService, kLoginPasswordKey).value_or("");
}

void UserModel::setPsw(const std::string& password) {
  // An empty password removes the entry rather than storing "".
  if (password.empty()) {
    services::Keychain::remove(kKeychainService, kLoginPasswordKey);
    return;
  }
  if (services::Keychain::update(kKeychainService, kLoginPasswordKey, password) ==
      services::KeychainStatus::NotFound) {
    services::Keychain::add(kKeychainService, kLoginPasswordKey, password);
  }
}

Value UserModel::dicParams() const {
  // Reads the members directly, so that no fallback text from a getter is sent to the server as if
  // the user had typed it.
  const auto stored = [](const ReplyText& text) { return text.value_or(""); };
  // "head_image" carries headValue_ here, while in replies that key fills headimgpath_ and
  // headValue_ comes from "head_image_value". The voice likewise goes out as voiceValue_, not as
  // its visit address.
  return Value{
      {"head_image", stored(headValue_)},   {"nick_name", stored(nicename_)},
      {"birthday", stored(birthday_)},      {"signature", stored(signature_)},
      {"occupation", stored(occupation_)},  {"tags", stored(tags_)},
      {"audio_sign", stored(voiceValue_)},  {"hobby", stored(interestPerson_)},
      {"user_type_text", stored(figurelabel_)}, {"user_type_id", stored(figureID_)},
  };
}

// Unlike getName, this has no neutral form: a sex of 0 also reads as "女".
std::string UserModel::getSex() const { return sex_ == 1 ? "男" : "女"; }

std::string UserModel::getName() const {
  const std::string name = nicename();
  // Returns early so that a title never stands alone without a name.
  if (name.empty()) return name;
  if (sex_ == 1) return name + "先生";
  if (sex_ == 2) return name + "女士";
  return name;
}

std::string UserModel::getTelephone() const {
  const std::string number = telephone();
  // Shorter numbers are returned whole. From 9 units on, the four at positions 3 to 6 are masked:
  // "12345678901" gives "123****8901", and "123456789" gives "123****89".
  if (foundation::text::utf16Length(number) < 9) return number;
  return foundation::text::utf16Substr(number, 0, 3) + "****" + foundation::text::utf16Substr(number, 7);
}

std::string UserModel::getMoble() const {
  const std::string number = telephone();
  // Only an 11-unit number is grouped 3-4-4, so "12345678901" becomes "123 4567 8901"; other
  // lengths come back unchanged.
  if (foundation::text::utf16Length(number) != 11) return number;
  using foundation::text::utf16Substr;
  return foundation::format("%@ %@ %@", utf16Substr(number, 0, 3), utf16Substr(number, 3, 4), utf16Substr(number, 7));
}

const reply::Fields<UserModel>& UserModel::replyFields() {
  using F = reply::Field<UserModel>;
  using M = UserModel;
  // CopyOnly keeps the payout account out of the archive but in copies, which is why restored
  // fetches it separately. Two coin keys are easily swapped: "coin_count" fills userMoney_ and
  // "money_coin_count" fills moneyIntegral_.
  static const reply::Fields<UserModel> fields{
      F::id("user_id", &M::userID_),
      F::text("msg", &M::msg_),
      F::text("telephone", &M::telephone_),
      F::text("tags", &M::tags_, &M::tags),
      F::text("nick_name", &M::nicename_, &M::nicename),
      F::text("head_image", &M::headimgpath_, &M::headimgpath),
      F::text("signature", &M::signature_, &M::signature),
      F::text("occupation", &M::occupation_, &M::occupation),
      F::text("birthday", &M::birthday_, &M::birthday),
      F::text("alipay_account", &M::alipayAccont_, &M::alipayAccont, reply::Kept::CopyOnly),
      F::text("head_image_value", &M::headValue_, &M::headValue),
      F::text("vip_end_time", &M::vipEndTime_),
      F::number("amount", &M::amount_),
      F::number("coin_count", &M::userMoney_),
      F::number("result", &M::result_),
      F::number("sex", &M::sex_),
      F::number("level", &M::level_),
      F::number("chat_coin", &M::chatCoin_),
      F::number("vip_level", &M::vipLevel_),
      F::number("experie_value", &M::experieValue_, &M::experieValue),
      F::number("harass", &M::harass_),
      F::number("charm_level", &M::charmLevel_),
      F::number("money_coin_count", &M::moneyIntegral_),
      F::number("is_authened", &M::isAuthened_),
      F::number("hide_watchman", &M::hideWatchman_),
      F::number("is_send_active_msg", &M::sayHi_),
      F::text("audio_sign_visit_path", &M::voiceUrl_, &M::voiceUrl),
      F::number("audio_sign_duration", &M::voiceDuration_),
      F::text("audio_sign", &M::voiceValue_, &M::voiceValue),
      F::text("user_type_text", &M::figurelabel_, &M::figurelabel),
      F::text("hobby", &M::interestPerson_, &M::interestPerson),
      F::id("user_type_id", &M::figureID_),
  };
  return fields;
}

/*
 * Posts the app's forms to the application server and acts on the answers. postDataWith picks a
 * host by path, packs the parameters through getBase64 and sends them; the answer comes back in
 * onFormReply, which clears the busy display, stores the cookie, decodes the body, runs the
 * caller's callback and hands the reply to actOnResult. The cookie kept in the user defaults links
 * one request to the next: storeCookie writes it and makeClient reads it for each new client. Path
 * rules compare whole paths, so a path with an added query or slash gets the default treatment.
 */
#include "app/shell/net/AppServerApi.h"
#include "app/shell/net/NetWorkConnect.h"

#include <algorithm>
#include <array>

#include "app/shell/AppGeneral.h"
#include "app/shell/AppSettings.h"
#include "app/shell/views/CyHudView.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/QueryText.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/format.h"
#include "platform/foundation/json.h"
#include "platform/foundation/shared.h"
#include "platform/foundation/user_defaults.h"

namespace {

using foundation::Value;

// An unsuccessful result on these paths still reaches the callback and can still log the user out;
// only the toast at the end of actOnResult is held back.
constexpr std::array<std::string_view, 15> kQuietPaths = {
    kOnlineStatePath,     kInCallListPath,       kCallReportPath,       kFriendInfoPath,
    kChatReportPath,      kSendGiftPath,         kSendDriftBottlePath,  kCatchDriftBottlePath,
    kChatPowerPath,       kShakePath,            kSensitiveWordsPath,   kSaveSensitiveMessagePath,
    kSaveAuthenImagePath, kBuyFurniturePath,     kBuyHousePath};

// Host 4 serves another user's profile, photo album and guard list.
constexpr std::array<std::string_view, 3> kPeerPaths = {kFriendInfoPath, kAlbumPath, kGuardListPath};

// Matches by prefix because postDataWith builds an address as host base followed directly by path.
bool isAppServerAddress(std::string_view address) {
  const auto& hosts = AppSettings::current()->appServer.hosts;
  return std::any_of(hosts.begin(), hosts.end(), [&](const std::string& host) { return address.starts_with(host); });
}

void storeCookie(const std::string& cookie) {
  // An empty value leaves the cookie stored earlier in place.
  if (cookie.empty()) return;
  auto& defaults = foundation::UserDefaults::standard();
  if (defaults.stringFor(kHttpCookieKey) == cookie) return;
  defaults.set(kHttpCookieKey, cookie);
  defaults.synchronize();
}

}  // namespace

std::shared_ptr<NetWorkConnect> NetWorkConnect::manager() { return foundation::Shared<NetWorkConnect>::instance(); }

// Indexes run from 0 to 3, so the settings must list at least four hosts; "host 4" is hosts[3].
std::string NetWorkConnect::hostForPath(std::string_view path) {
  const auto& hosts = AppSettings::current()->appServer.hosts;
  if (path == kCallReportPath) return hosts[2];
  if (path == kOnlineStatePath) return hosts[1];
  if (std::find(kPeerPaths.begin(), kPeerPaths.end(), path) != kPeerPaths.end()) return hosts[3];
  return hosts[0];
}

bool NetWorkConnect::isDontMessageURL(std::string_view path) {
  return std::find(kQuietPaths.begin(), kQuietPaths.end(), path) != kQuietPaths.end();
}

std::string NetWorkConnect::getUnixStr() const { return AppGeneral::getUnixStr(); }

Value NetWorkConnect::getBase64(const Value& parameters) const {
  // Works on a copy, and null parameters start from an empty dictionary, so the fixed entries are
  // sent even when the caller has none.
  Value query = parameters.is_object() ? parameters : Value::object();
  // Set after the caller's entries, so a caller's own "appid", "version" or "time" is overwritten.
  query["appid"] = kAppId;
  query["version"] = foundation::Bundle::main().shortVersion();
  query["time"] = getUnixStr();
  std::string text = queryText(query);
  // queryText ends every pair with "&", so "a=1&b=2&" becomes "a=1&b=2" before scrambling.
  if (text.ends_with('&')) text.pop_back();
  return Value{{"p", AppGeneral::encodingGTM(text)}};
}

std::string NetWorkConnect::messageWithReturnCode(std::int64_t, const Value& reply) const {
  const Value& message = foundation::get(reply, "msg");
  return message.is_null() ? kDataErrorText : foundation::textOf(message);
}

Value NetWorkConnect::replyObject(const std::string& body, Scrambling scrambling) {
  std::optional<std::string> text = body;
  if (scrambling == Scrambling::Scrambled) text = AppGeneral::decodingGTM(body);
  if (!text) return Value();
  std::optional<Value> parsed = foundation::json::parse(*text);
  // Valid JSON that is not an object, such as an array, also gives null, so a reply that is not
  // null can be read by key.
  return parsed && parsed->is_object() ? std::move(*parsed) : Value();
}

// The stored cookie goes only to the application server's own hosts: the outside login
// services have no business with the user's session.
net::HttpClient NetWorkConnect::makeClient(net::ResponseReader reader, std::string_view address) {
  net::HttpClient client(reader);
  client.setTimeout(AppSettings::current()->appServer.requestTimeout);
  const std::string cookie = foundation::UserDefaults::standard().stringFor(kHttpCookieKey);
  if (!cookie.empty() && isAppServerAddress(address)) client.setHeader("cookie", cookie);
  return client;
}

void NetWorkConnect::postDataWith(const Value& parameters, const std::string& url, Result result) {
  // Joined as they stand: no slash is added between host and path.
  const std::string address = hostForPath(url) + url;
  const std::string scrambled = foundation::textOf(foundation::get(getBase64(parameters), "p"));
  // The completion keeps its own copy of the path and takes over the callback, since both
  // parameters are gone when the reply arrives.
  makeClient(net::ResponseReader::Raw, address)
      .postForm(address, {{"p", scrambled}}, [url, result = std::move(result)](const net::Response& response) {
        onFormReply(response, url, result);
      });
}

void NetWorkConnect::onFormReply(const net::Response& response, const std::string& path, const Result& result) {
  // A spinner left running would keep its screen from every touch for good.
  HYActivityIndicator::stopActivityAnimation();
  // The box goes before the callback, so that a toast the callback shows stays up. A failure
  // without a caller leaves it alone.
  if (!response.ok()) {
    // A transport failure returns before the cookie and result steps, so it neither replaces the
    // session nor logs the user out.
    if (!result) return;
    CyHudView::stopShareView();
    result(Value(), response.error);
    return;
  }
  CyHudView::stopShareView();
  // Stored before the callback runs, so a request started from the callback already finds the new
  // cookie.
  storeCookie(response.headers.value("Set-Cookie"));
  const Value reply = replyObject(response.body, Scrambling::Scrambled);
  if (result) result(reply, std::nullopt);
  actOnResult(Operation::FormPost, reply, path);
}

void NetWorkConnect::actOnResult(Operation operation, const Value& reply, std::string_view path) {
  const std::int64_t code = replyResult(reply);
  if (code == kResultSuccess) return;
  // This function is static, so the message lookup, a member, goes through the shared manager.
  auto showResultMessage = [&] { CyHudView::showMessage(manager()->messageWithReturnCode(code, reply)); };
  const bool isFormPost = operation == Operation::FormPost;
  // The online-state report itself never reports offline.
  const bool reportsOffline = !(isFormPost && path == kOnlineStatePath);
  // Audio uploads show the message before the switch, so it appears even for codes that return
  // early; the last line leaves them out, so it appears once.
  if (operation == Operation::AudioUpload) showResultMessage();
  switch (code) {
    case kResultDisabled:
    case kResultDisabledToo:
      AppGeneral::LogOut();
      if (reportsOffline) AppGeneral::userOffline();
      AppGeneral::showEmergency();
      return;
    case kResultLoggedOut:
      AppGeneral::LogOut();
      if (reportsOffline && operation != Operation::ImageUpload) AppGeneral::userOffline();
      return;
    case kResultProfileIncomplete:
      // Other operations have no profile step and go on to the toast check below.
      if (isFormPost) return AppGeneral::toEditPersonInfo();
      break;
    default:
      break;
  }
  // Reached only by codes that did not return above. A failed gift post stays silent as a quiet
  // path, a failed image upload shows its message, and an outside service's reply shows none.
  if ((isFormPost && !isDontMessageURL(path)) || operation == Operation::ImageUpload) showResultMessage();
}
